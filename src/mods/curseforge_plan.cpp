/*
 * Resolves CurseForge projects into checked download records and installs them by one of two
 * paths. For mods, planning walks the dependencies and returns a ModPlan, which a separate call
 * later hands to apply_curseforge_plan. For packs, a single function looks up, checks and places
 * one file without a plan. Both paths share project_page for the project's name and class, and
 * curseforge_plan_entry as the gate that a file must pass before its record is used.
 */
#include "mods/curseforge_plan.h"

#include <algorithm>
#include <deque>
#include <set>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "foundation/digest.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "mods/duplicate_mods.h"
#include "mods/mod_apply.h"
#include "mods/mod_manifest_file.h"
#include "mods/mod_plan_resolution.h"
#include "mods/mod_recovery.h"
#include "platforms/content_folders.h"
#include "platforms/content_install.h"
#include "platforms/curseforge_api.h"
#include "platforms/curseforge_download.h"
#include "platforms/curseforge_projects.h"
#include "platforms/curseforge_search.h"
#include "platforms/modrinth_file_check.h"
#include "platforms/modrinth_projects.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;

// Counts distinct projects reached by the walk, already installed ones included; the 41st fails
// the whole plan.
constexpr std::size_t kMaxCurseForgeProjects = 40;
constexpr std::uint32_t kModClass = 6;
constexpr std::uint32_t kRequired = 3;
constexpr std::uint32_t kIncompatible = 5;

std::string cf_id(std::uint32_t number) { return std::string(kCurseForgeEntryPrefix) + std::to_string(number); }

// The length test matters as much as the digits: all_of alone would accept an empty text.
bool is_hex40(std::string_view text) { return text.size() == 40 && std::ranges::all_of(text, is_ascii_hex_digit); }

// The project's "data", its name (or the fallback) and whether its class is the one asked for.
struct ProjectPage {
  std::string name;
  std::string slug;
  // Stays false when the class is missing or not an unsigned number, so callers refuse a project
  // whose class is unknown.
  bool of_class = false;
};

// Only a failed request is an error here. An answer without a usable "data" object gives the
// fallback name, an empty slug and of_class false, which the callers then turn into their own
// message.
Result<ProjectPage> project_page(const CurseForgeKeys& keys, std::uint32_t project, std::uint32_t class_id,
                                 std::string_view fallback_name) {
  auto answer = curseforge_get(keys, "mods/" + std::to_string(project), {});
  if (!answer) return std::unexpected(answer.error());
  const nlohmann::json data = answer->contains("data") ? (*answer)["data"] : nlohmann::json();
  ProjectPage page{.name = std::string(fallback_name), .slug = {}, .of_class = false};
  if (data.is_object()) {
    if (data.contains("name") && data["name"].is_string()) page.name = data["name"].get<std::string>();
    if (data.contains("slug") && data["slug"].is_string()) page.slug = data["slug"].get<std::string>();
    page.of_class = data.contains("classId") && data["classId"].is_number_unsigned() &&
                    data["classId"].get<std::uint64_t>() == class_id;
  }
  return page;
}

// One tag list holds both Minecraft versions and loader names, so two separate matches are needed.
// The version must match exactly, while a loader tag such as "Fabric" matches "fabric".
bool fits_profile(const CfFile& file, const Profile& profile) {
  const auto& tags = file.game_versions;
  if (std::ranges::find(tags, profile.version) == tags.end()) return false;
  const auto names = modrinth_loader_names(profile.loader);
  return std::ranges::any_of(tags, [&](const std::string& tag) {
    return std::ranges::any_of(names, [&](const std::string& name) { return equals_ignoring_ascii_case(tag, name); });
  });
}

}  // namespace

// The checks run from address to digest to size to name, and the first failure decides the
// message. A returned record therefore has a SHA-1 in lower case and a size between 1 and
// kMaxModFileBytes, which later code depends on.
Result<ModrinthFile> curseforge_plan_entry(std::string_view name, const CfFile& file,
                                           std::span<const std::string_view> endings) {
  if (!file.download_url || !is_curseforge_host(*file.download_url)) {
    return fail(fmt::format("{}: yazarı başka launcher'lardan indirmeye izin vermiyor; CurseForge sitesinden indirin.", name));
  }
  // An entry must have both the right algorithm number and a well-formed value; a malformed one is
  // passed over in favour of a later good one.
  const auto sha1 = std::ranges::find_if(file.hashes, [](const Hash& h) { return h.algo == 1 && is_hex40(h.value); });
  if (sha1 == file.hashes.end()) return fail(fmt::format("{}: SHA-1 özeti eksik.", name));
  if (file.file_length == 0 || file.file_length > kMaxModFileBytes) return fail(fmt::format("{}: dosya boyutu geçersiz.", name));
  ModrinthFile record{.filename = file.file_name,
                      .url = *file.download_url,
                      .size = file.file_length,
                      .primary = true,
                      .hashes = {.sha1 = ascii_lower(sha1->value), .sha512 = std::nullopt}};
  // The name check is borrowed from the Modrinth side, so a copy with a Modrinth address is judged
  // while the record keeps its real CurseForge address.
  ModrinthFile judged = record;
  judged.url = "https://cdn.modrinth.com/validated";
  // The digest and the size passed above, so only the name can be refused here; the check's own
  // text would say the same again.
  if (!check_modrinth_file(judged, endings)) return fail(fmt::format("{}: dosya adı güvenli değil.", name));
  return record;
}

// Walks the dependency graph breadth first from the requested project. Each project taken from the
// queue is either found in the manifest or resolved to one file, whose required dependencies join
// the queue. Any project that cannot be resolved fails the whole plan, so no partial plan is
// returned.
Result<ModPlan> plan_curseforge_install(const CurseForgeKeys& keys, const Profile& profile, const fs::path& game_dir,
                                        std::uint32_t project, std::optional<std::uint32_t> file) {
  // Without a file number the project number is simply checked twice, which saves a separate
  // branch.
  for (const std::uint32_t id : {project, file.value_or(project)}) {
    if (auto checked = check_curseforge_id(id); !checked) return std::unexpected(checked.error());
  }
  if (!loader_takes_mods(profile.loader)) return fail(std::string(kNoModLoaderMessage));
  auto installed = settled_mod_manifest(game_dir);
  if (!installed) return std::unexpected(installed.error());
  auto snapshot = read_mod_manifest(game_dir);
  if (!snapshot) return std::unexpected(snapshot.error());
  ModPlan plan;
  plan.id = Uuid::random_v4();
  plan.profile = profile.id;
  plan.mc = profile.version;
  plan.loader_version = profile.loader_version;
  plan.manifest_snapshot = std::move(*snapshot);

  struct Item {
    std::optional<std::uint32_t> file;
    std::uint32_t project = 0;
    bool requested = false;
  };
  auto present = folder_mod_ids(mods_folder(game_dir));
  if (!present) return std::unexpected(present.error());
  // The requested project is the first item and the only one with requested set; dependencies are
  // queued with false.
  std::deque<Item> queue{{file, project, true}};
  std::set<std::uint32_t> visited;
  while (!queue.empty()) {
    const Item item = queue.front();
    queue.pop_front();
    // Ends cycles: if A requires B and B requires A, the second A is dropped here. As the
    // requested project is visited first, a later dependency on it cannot turn it into a mere
    // dependency.
    if (!visited.insert(item.project).second) continue;
    if (visited.size() > kMaxCurseForgeProjects) return fail("Bağımlılık sayısı sınırı aşıldı.");
    const std::string id = cf_id(item.project);
    // An installed project is taken as it stands: no request is made for it and its dependencies
    // are not followed. If it was the one asked for, its id also goes into promote.
    if (const auto entry = std::ranges::find(*installed, id, &InstalledModEntry::project_id); entry != installed->end()) {
      plan.installed.push_back(*entry);
      if (item.requested) plan.promote.push_back(id);
      continue;
    }
    auto page = project_page(keys, item.project, kModClass, "Mod");
    if (!page) return std::unexpected(page.error());
    if (!page->of_class) return fail(fmt::format("{} bir mod değil.", page->name));
    CfFile chosen;
    if (item.file) {
      auto fetched = fetch_curseforge_file(keys, item.project, *item.file);
      if (!fetched) return std::unexpected(fetched.error());
      chosen = std::move(*fetched);
    } else {
      // Without a fixed file, the list's order decides, as its first element is taken.
      auto files = list_curseforge_files(keys, item.project, profile.version, profile.loader);
      if (!files) return std::unexpected(files.error());
      if (files->empty()) {
        return fail(fmt::format("{}: Minecraft {} ve {} için uyumlu dosya yok.", page->name, profile.version,
                                loader_name(profile.loader)));
      }
      chosen = std::move(files->front());
    }
    // Needed above all for a file given by number, which was fetched without the version and
    // loader passed to the listing.
    if (!fits_profile(chosen, profile)) return fail(fmt::format("{}: seçilen dosya bu profille uyumlu değil.", page->name));
    // Type 1 passes silently; any other type still installs, but with a warning naming the file.
    if (chosen.release_type != 1) {
      plan.warnings.push_back(fmt::format("{}: kararlı olmayan sürüm ({})", page->name, chosen.display_name));
    }
    if (auto warning = duplicate_mod_warning(page->slug, *present)) plan.warnings.push_back(std::move(*warning));
    // Must succeed before the entry is built, since the entry copies the SHA-1 from this record.
    auto record = curseforge_plan_entry(page->name, chosen, kModFileEndings);
    if (!record) return std::unexpected(record.error());
    // sha512 stays empty because the record carries only a SHA-1. user_selected separates the mod
    // that was asked for from those pulled in by it.
    InstalledModEntry entry{.project_id = id,
                            .version_id = cf_id(chosen.id),
                            .filename = chosen.file_name,
                            .sha512 = std::nullopt,
                            .sha1 = record->hashes.sha1,
                            .installed_at = manifest_time_now(),
                            .user_selected = item.requested,
                            .enabled = true,
                            .requires_ = {},
                            .incompatible = {}};
    for (const CfDependency& dependency : chosen.dependencies) {
      // A required project is both recorded and queued, with no file number, so its file is picked
      // from the listing. An incompatible one is only recorded, and other relation types leave no
      // trace.
      if (dependency.relation_type == kRequired) {
        entry.requires_.push_back(cf_id(dependency.mod_id));
        queue.push_back({std::nullopt, dependency.mod_id, false});
      } else if (dependency.relation_type == kIncompatible) {
        entry.incompatible.push_back(cf_id(dependency.mod_id));
      }
    }
    plan.total_bytes += record->size;
    // An entry and its file are appended together, so the same index in both lists means the same
    // mod.
    plan.entries.push_back(std::move(entry));
    plan.files.push_back(std::move(*record));
  }
  // Installed projects add nothing to this total; it covers only the files to be downloaded.
  if (plan.total_bytes > kMaxModPlanBytes) return fail("Kurulum boyutu sınırı aşıldı.");
  if (plan.entries.empty() && plan.installed.empty()) return fail("Kurulacak dosya yok.");
  return plan;
}

Status run_curseforge_install(const fs::path& data_dir, const Profile& profile, ModPlan plan,
                              const std::atomic<bool>& cancel, const ModStatusCallback& status,
                              const ModProgressCallback& progress) {
  auto game_dir = profile_mods_dir(data_dir, profile);
  if (!game_dir) return std::unexpected(game_dir.error());
  // The total is read here, before the plan is moved into the call below.
  ModProgressContext context{
      .profile_id = profile.id, .completed = 0, .total = plan.total_bytes, .status = status, .progress = progress};
  return apply_curseforge_plan(*game_dir, profile, std::move(plan), cancel, context);
}

// The class, the game version and the record are all checked before the folder is created, so a
// refused file leaves nothing on disk.
Result<ModrinthFile> install_curseforge_file(const CurseForgeKeys& keys, const fs::path& data_dir, const Profile& profile,
                                             ContentKind kind, std::uint32_t project, std::uint32_t file,
                                             const std::optional<std::string>& world) {
  for (const std::uint32_t id : {project, file}) {
    if (auto checked = check_curseforge_id(id); !checked) return std::unexpected(checked.error());
  }
  auto class_id = curseforge_class_id(content_kind_text(kind));
  if (!class_id) return std::unexpected(class_id.error());
  auto page = project_page(keys, project, *class_id, "Paket");
  if (!page) return std::unexpected(page.error());
  if (!page->of_class) return fail("Proje bu içerik türünde değil.");
  auto fetched = fetch_curseforge_file(keys, project, file);
  if (!fetched) return std::unexpected(fetched.error());
  // Unlike for mods, the loader is not compared; only the Minecraft version has to match.
  if (std::ranges::find(fetched->game_versions, profile.version) == fetched->game_versions.end()) {
    return fail("Bu dosya profilin Minecraft sürümüyle uyumlu değil.");
  }
  auto record = curseforge_plan_entry(page->name, *fetched, kContentFileEndings);
  if (!record) return record;
  auto folder = content_target_dir(data_dir, profile, kind, world);
  if (!folder) return std::unexpected(folder.error());
  std::error_code error;
  fs::create_directories(*folder, error);
  if (error) return std::unexpected(file_error(error, *folder));
  const fs::path target = *folder / record->filename;
  // Dereferencing the digest is sound because curseforge_plan_entry returns no record without one.
  const auto wanted = [&](const fs::path& existing) {
    return same_file_content(existing, *record->hashes.sha1, DigestAlgorithm::Sha1);
  };
  const auto download = [&] {
    // This function takes no cancel flag, so the download gets one that stays false.
    const std::atomic<bool> never_cancelled{false};
    return download_curseforge_file(*record, target, never_cancelled, nullptr, PartFilePublish::NoReplace);
  };
  if (auto installed = install_pack_file(target, wanted, download); !installed) return std::unexpected(installed.error());
  return record;
}

}  // namespace zenvar
