/*
 * Resolves the projects a user selects into a complete install plan, or stops at the first error
 * that matters to it. resolve_mod_plan checks the input and the installed files, picks a version
 * for each selection and passes it to resolve_mod_dependencies, which walks required dependencies
 * depth first. The walks share one planned set and one warning list, so later selections see what
 * earlier ones brought in. Incompatibilities, file names and the total size are checked only after
 * the last walk, since a later selection can still add a conflict.
 */
#include "mods/mod_plan_resolution.h"

#include <algorithm>
#include <chrono>
#include <set>

#include <fmt/format.h>

#include "foundation/text.h"
#include "mods/duplicate_mods.h"
#include "mods/mod_file_checks.h"
#include "mods/mod_manifest_file.h"
#include "mods/mod_recovery.h"
#include "platforms/modrinth_api.h"
#include "platforms/modrinth_file_check.h"
#include "platforms/modrinth_projects.h"

namespace zenvar {
namespace {

constexpr std::size_t kMaxSelections = 32;
constexpr std::size_t kMaxPlannedMods = 64;

bool fits(const ModrinthVersion& version, const Profile& profile) {
  return version_supports(version, profile.version, modrinth_loader_names(profile.loader));
}

const InstalledModEntry* installed_entry(const std::vector<InstalledModEntry>& installed, std::string_view project) {
  const auto found = std::ranges::find(installed, project, &InstalledModEntry::project_id);
  return found == installed.end() ? nullptr : &*found;
}

Result<std::uint64_t> unix_seconds_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // Unlike manifest_time_now, a clock before 1970 is an error here, so no entry is planned with a
  // time of 0 standing in for the real one.
  if (since.count() < 0) return fail("Sistem saati 1970'ten önceki bir zamanı gösteriyor.");
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

// The version a required dependency resolves to.
Result<ModrinthVersion> required_dependency(const ModrinthDependency& dependency, const Profile& profile,
                                            const std::vector<InstalledModEntry>& installed) {
  // A version id takes precedence over the project id and is followed exactly. If another version
  // of that project is installed or planned, resolve_mod_dependencies reports the clash
  // afterwards.
  if (dependency.version_id) {
    if (auto checked = check_modrinth_id(*dependency.version_id); !checked) return std::unexpected(checked.error());
    auto version = fetch_dependency_project(*dependency.version_id);
    if (!version) return version;
    // The reply must carry the version id asked for and, where the dependency gives both ids, the
    // same project; otherwise a different mod could enter the plan.
    if (version->id != *dependency.version_id ||
        (dependency.project_id && version->project_id != *dependency.project_id)) {
      return fail("Bağımlılık kimliği eşleşmiyor.");
    }
    return version;
  }
  if (!dependency.project_id) return fail("Dosya adı bağımlılığı güvenli çözülemedi.");
  const std::string& project = *dependency.project_id;
  if (auto checked = check_modrinth_id(project); !checked) return std::unexpected(checked.error());
  // An installed project answers with the version it already has, so the walk ends there instead
  // of meeting a version clash. It must be enabled and still fit the profile.
  if (const InstalledModEntry* entry = installed_entry(installed, project)) {
    auto version = fetch_dependency_project(entry->version_id);
    if (!version) return version;
    if (version->project_id != project || version->id != entry->version_id || !fits(*version, profile) ||
        !entry->enabled) {
      return fail("Kurulu bağımlılık uyumsuz veya devre dışı.");
    }
    return version;
  }
  auto versions = fetch_mod_project(project);
  if (!versions) return std::unexpected(versions.error());
  for (ModrinthVersion& version :
       sort_modrinth_versions(std::move(*versions), profile.version, modrinth_loader_names(profile.loader))) {
    if (version.project_id == project) return std::move(version);
  }
  return fail("Uyumlu bağımlılık yok.");
}

// The project a dependency declares incompatible.
Result<std::string> excluded_project(const ModrinthDependency& dependency) {
  if (dependency.project_id) {
    if (auto checked = check_modrinth_id(*dependency.project_id); !checked) return std::unexpected(checked.error());
    return *dependency.project_id;
  }
  if (dependency.version_id) {
    if (auto checked = check_modrinth_id(*dependency.version_id); !checked) return std::unexpected(checked.error());
    // Incompatibilities are kept by project id, so a dependency that names only a version needs a
    // look-up to find its project.
    auto version = fetch_dependency_project(*dependency.version_id);
    if (!version) return std::unexpected(version.error());
    return version->project_id;
  }
  if (dependency.file_name) return fail("Dosya adına bağlı uyumsuzluk çözülemedi.");
  return fail("Uyumsuzluk kimliği eksik.");
}

}  // namespace

// The result points into `files` and is valid no longer than that vector's elements. Without a
// primary jar the first jar wins: a primary a.zip followed by b.jar gives b.jar.
const ModrinthFile* choose_jar_file(const std::vector<ModrinthFile>& files) {
  for (const ModrinthFile& file : files) {
    if (file.primary && file.filename.ends_with(".jar")) return &file;
  }
  for (const ModrinthFile& file : files) {
    if (file.filename.ends_with(".jar")) return &file;
  }
  return nullptr;
}

bool loader_takes_mods(Loader loader) {
  return loader == Loader::Fabric || loader == Loader::Quilt || loader == Loader::NeoForge || loader == Loader::Forge;
}

// Adds `version` and, recursively, what it requires to `planned`. After an error the set may hold
// part of the tree, so the caller must not use it.
Status resolve_mod_dependencies(const ModrinthVersion& version, const Profile& profile,
                                const std::vector<InstalledModEntry>& installed, PlannedSet& planned,
                                std::vector<std::string>& warnings, bool selected) {
  if (!fits(version, profile)) return fail("Mod/bağımlılık profilin Minecraft ve Fabric sürümüyle uyumsuz.");
  if (const InstalledModEntry* entry = installed_entry(installed, version.project_id)) {
    if (!entry->enabled) return fail("Gerekli mod devre dışı; önce etkinleştirin.");
    if (entry->version_id == version.id) return {};
    return fail(fmt::format("Kurulu modun farklı sürümü var: {}. Önce kaldırın.", version.project_id));
  }
  if (const auto found = planned.find(version.project_id); found != planned.end()) {
    if (found->second.entry.version_id != version.id) return fail("Bağımlılık sürümleri çakışıyor.");
    // A mod first brought in as a dependency becomes user-selected when it is also chosen
    // directly; the reverse order does not clear the flag.
    if (selected) found->second.entry.user_selected = true;
    return {};
  }
  // Tested before adding, so a 64th mod still goes in and a 65th fails.
  if (planned.size() >= kMaxPlannedMods) return fail("Bağımlılık sayısı sınırı aşıldı.");
  const ModrinthFile* file = choose_jar_file(version.files);
  if (!file) return fail("Mod JAR dosyası bulunamadı.");
  if (auto checked = check_modrinth_file(*file, kModFileEndings); !checked) return checked;
  auto now = unix_seconds_now();
  if (!now) return std::unexpected(now.error());
  InstalledModEntry entry{.project_id = version.project_id,
                          .version_id = version.id,
                          .filename = file->filename,
                          .sha512 = file->hashes.sha512,
                          .sha1 = file->hashes.sha1,
                          .installed_at = *now,
                          .user_selected = selected,
                          .enabled = true,
                          .requires_ = {},
                          .incompatible = {}};
  // Applies the check that validate_mod_manifest uses on reading, so an entry it would refuse for
  // its ids, name or digests does not enter the plan.
  if (auto checked = check_manifest_entry(entry); !checked) return checked;
  // Entered before its dependencies are walked, which ends cycles: if a requires b and b requires
  // a, the second visit to a finds it planned and returns. `entry` is moved from here, so later
  // additions go through planned.at.
  planned.emplace(version.project_id, PlannedMod{.entry = std::move(entry), .file = *file});

  for (const ModrinthDependency& dependency : version.dependencies) {
    const std::string& type = dependency.dependency_type;
    if (type == "required") {
      auto required = required_dependency(dependency, profile, installed);
      if (!required) return std::unexpected(required.error());
      planned.at(version.project_id).entry.requires_.push_back(required->project_id);
      if (auto walked = resolve_mod_dependencies(*required, profile, installed, planned, warnings, false); !walked) {
        return walked;
      }
    } else if (type == "optional") {
      // Named by project id, else version id, else file name. Nothing is looked up or checked, so
      // an optional dependency cannot fail the plan.
      const std::string named = dependency.project_id   ? *dependency.project_id
                                : dependency.version_id ? *dependency.version_id
                                                        : dependency.file_name.value_or("");
      warnings.push_back(
          fmt::format("{}: isteğe bağlı bağımlılık {} otomatik kurulmadı.", version.project_id, named));
    } else if (type == "incompatible") {
      auto excluded = excluded_project(dependency);
      if (!excluded) return std::unexpected(excluded.error());
      warnings.push_back(fmt::format("{} ile uyumsuz: {}", version.project_id, *excluded));
      planned.at(version.project_id).entry.incompatible.push_back(*excluded);
    } else if (type != "embedded") {
      // Embedded dependencies need no step, but an unknown type stops the plan rather than being
      // passed over in silence.
      return fail("Bilinmeyen bağımlılık türü.");
    }
  }
  return {};
}

Status check_mod_selection(const std::vector<std::string>& selections) {
  if (selections.empty() || selections.size() > kMaxSelections) return fail("1–32 mod seçin.");
  for (const std::string& selection : selections) {
    if (auto checked = check_modrinth_id(selection); !checked) return checked;
  }
  return {};
}

Result<ModPlan> resolve_mod_plan(const Profile& profile, const std::filesystem::path& game_dir,
                                 const std::vector<std::string>& selections,
                                 const std::optional<std::string>& version_id) {
  if (!loader_takes_mods(profile.loader)) return fail(std::string(kNoModLoaderMessage));
  if (auto checked = check_mod_selection(selections); !checked) return std::unexpected(checked.error());
  if (version_id) {
    if (auto checked = check_modrinth_id(*version_id); !checked) return std::unexpected(checked.error());
  }
  auto installed = settled_mod_manifest(game_dir);
  if (!installed) return std::unexpected(installed.error());
  for (const InstalledModEntry& entry : *installed) {
    // Each installed file, under its ".disabled" name if disabled, must still match its recorded
    // digest before any version is fetched; one mismatch stops the plan.
    if (auto verified = verify_mod_hash(disabled_name(game_dir, entry), entry.sha512, entry.sha1); !verified) {
      return std::unexpected(verified.error());
    }
  }
  ModPlan plan;
  plan.warnings.push_back("Manifestte olmayan harici modların uyumluluğu otomatik belirlenemez.");
  PlannedSet planned;
  for (const std::string& selection : selections) {
    auto versions = fetch_mod_project(selection);
    if (!versions) return std::unexpected(versions.error());
    const auto fitting =
        sort_modrinth_versions(std::move(*versions), profile.version, modrinth_loader_names(profile.loader));
    if (version_id && selections.size() != 1) return fail("Belirli sürüm için tek mod seçin.");
    // Without a given version the first in the sorted list is taken. A given one must be in that
    // list, or the search ends at end() and fails below.
    const auto chosen = version_id ? std::ranges::find(fitting, *version_id, &ModrinthVersion::id) : fitting.begin();
    if (chosen == fitting.end()) return fail("Uyumlu mod sürümü bulunamadı.");
    // An installed project selected again is noted once for promotion. The walk then plans nothing
    // for it: it succeeds if the chosen version is the installed, enabled one and fails otherwise.
    if (installed_entry(*installed, chosen->project_id) &&
        std::ranges::find(plan.promote, chosen->project_id) == plan.promote.end()) {
      plan.promote.push_back(chosen->project_id);
    }
    if (auto walked = resolve_mod_dependencies(*chosen, profile, *installed, planned, plan.warnings, true); !walked) {
      return std::unexpected(walked.error());
    }
  }
  // The walk does not plan installed projects, so the two counts never overlap: 250 installed and
  // 7 planned make 257 and are refused.
  if (installed->size() + planned.size() > kMaxManifestEntries) return fail("Profil başına 256 mod sınırı aşıldı.");

  std::set<std::string> known;
  for (const auto& [id, mod] : planned) known.insert(id);
  for (const InstalledModEntry& entry : *installed) known.insert(entry.project_id);
  // Applied to planned and installed entries alike, because a new mod may exclude an installed one
  // and an installed mod may exclude a new one.
  const auto declares_known = [&](const InstalledModEntry& entry) {
    return std::ranges::any_of(entry.incompatible, [&](const std::string& id) { return known.contains(id); });
  };
  for (const auto& [id, mod] : planned) {
    if (declares_known(mod.entry)) return fail(fmt::format("Kurulumda/kurulu modlarda uyumsuzluk: {}", id));
  }
  for (const InstalledModEntry& entry : *installed) {
    if (declares_known(entry)) return fail(fmt::format("Kurulumda/kurulu modlarda uyumsuzluk: {}", entry.project_id));
  }

  plan.installed = *installed;
  plan.mc = profile.version;
  plan.loader_version = profile.loader_version;
  plan.id = Uuid::random_v4();
  plan.profile = profile.id;
  auto snapshot = read_mod_manifest(game_dir);
  if (!snapshot) return std::unexpected(snapshot.error());
  plan.manifest_snapshot = std::move(*snapshot);

  std::set<std::string> taken;
  for (const InstalledModEntry& entry : *installed) taken.insert(ascii_lower(entry.filename));
  for (auto& [id, mod] : planned) {
    // Names are compared in lower case across installed and new mods, as validate_mod_manifest
    // does, so the combined manifest will not be refused for a repeated name.
    if (!taken.insert(ascii_lower(mod.entry.filename)).second) return fail("Mod dosya adları çakışıyor.");
    plan.total_bytes += mod.file.size;
    // Entry and file are pushed together to keep both lists in the same order. The planned mods
    // are moved from here, so checks that read them must come earlier.
    plan.entries.push_back(std::move(mod.entry));
    plan.files.push_back(std::move(mod.file));
  }
  if (plan.total_bytes > kMaxModPlanBytes) return fail("Toplu kurulum 512 MB sınırını aşıyor.");
  auto present = folder_mod_ids(mods_folder(game_dir));
  if (!present) return std::unexpected(present.error());
  for (const InstalledModEntry& entry : plan.entries) {
    // With no mod ids found in the folder there is nothing to compare, so the slug look-ups are
    // skipped.
    if (present->empty()) break;
    // Only a warning hangs on the slug, so a failed look-up leaves the plan as it is.
    const auto slug = fetch_project_slug(entry.project_id);
    if (!slug) continue;
    if (auto warning = duplicate_mod_warning(*slug, *present)) plan.warnings.push_back(std::move(*warning));
  }
  return plan;
}

}  // namespace zenvar
