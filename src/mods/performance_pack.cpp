/*
 * Builds a mod plan from a game version and a set of table keys by asking Modrinth's API.
 * resolve_performance_pack checks its input and picks a release for each chosen mod;
 * resolve_pack_dependencies then walks that release's requirements depth first. Both share one
 * PackResolver, whose `resolved` map grows by one entry per project and whose `warnings` end up in
 * the plan. Conflicts and files are looked at in a second pass, once the map is complete. A
 * failure ends the whole resolution, except that a chosen mod without a fitting release is left
 * out with a warning.
 */
#include "mods/performance_pack.h"

#include <algorithm>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "foundation/clients.h"
#include "foundation/service_hosts.h"
#include "foundation/text.h"
#include "platforms/modrinth_api.h"
#include "mods/mod_plan.h"
#include "mods/mod_plan_resolution.h"
#include "platforms/modrinth_file_check.h"
#include "records/json/record.h"

namespace zenvar::json {

// What the interface and the pack's marker file show of a mod; its file record stays inside.
template <>
struct RecordTraits<PerformancePackMod> : RecordOptions {
  static constexpr std::string_view name = "PerformancePackMod";
  // The tuple's order is the order of the JSON keys. `requires_` and `incompatible` are not listed
  // either, so they stay out of the JSON along with the file record.
  static constexpr auto fields = std::make_tuple(
      field("project_id", &PerformancePackMod::project_id), field("title", &PerformancePackMod::title),
      field("version_id", &PerformancePackMod::version_id), field("version", &PerformancePackMod::version),
      field("filename", &PerformancePackMod::filename), field("size", &PerformancePackMod::size),
      field("dependency", &PerformancePackMod::dependency));
};

}  // namespace zenvar::json

namespace zenvar {
namespace {

constexpr std::size_t kMaxPackAnswerBytes = 8 * 1024 * 1024;
// Counts chosen mods and their requirements together. The size is tested before an insertion, so
// the 32nd project still fits and the 33rd fails.
constexpr std::size_t kMaxPackProjects = 32;

// Accepts 1 to 100 ASCII letters, digits and "+-._": "1.21.4" passes, "1.21 4" fails on its space.
bool valid_version_text(std::string_view text) {
  // "." and ".." consist of allowed characters, so the character test below would let them
  // through.
  if (text.empty() || text.size() > 100 || text == "." || text == "..") return false;
  return std::ranges::all_of(text, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.' || c == '_';
  });
}

// Compares whole texts: a list holding "1.21.1" does not match "1.21".
bool lists(const std::vector<std::string>& texts, std::string_view text) {
  return std::ranges::find(texts, text) != texts.end();
}

// One GET of the API, its body bounded by 8 MiB.
Result<std::string> pack_get(PackResolver& resolver, const std::string& path,
                             const std::vector<std::pair<std::string, std::string>>& query = {}) {
  auto url = Url::parse("https://" + std::string(hosts::kModrinthApi) + path);
  if (!url) return std::unexpected(url.error());
  if (!query.empty()) {
    url = url->with_query_pairs(query);
    if (!url) return std::unexpected(url.error());
  }
  // Tested after the query is added, so the check covers the very URL that is sent.
  if (url->host() != hosts::kModrinthApi || !is_modrinth_url(url->text(), false)) return fail("Modrinth API adresi reddedildi.");
  // The extra byte tells a full body from an oversized one: 8,388,608 bytes pass the test below,
  // 8,388,609 do not.
  auto body = resolver.client.fetch(HttpRequest{.url = *url}, kMaxPackAnswerBytes + 1);
  if (!body) return std::unexpected(body.error());
  if (body->bytes.size() > kMaxPackAnswerBytes) return fail("Modrinth yanıtı çok büyük.");
  return std::move(body->bytes);
}

// The id may come from another mod's dependency list, so it is checked before it becomes part of
// the path. The caller compares the answer's id with the one it asked for.
Result<Project> fetch_pack_project(PackResolver& resolver, const std::string& project_id) {
  if (auto checked = check_modrinth_id(project_id); !checked) return std::unexpected(checked.error());
  auto body = pack_get(resolver, "/v2/project/" + project_id);
  if (!body) return std::unexpected(body.error());
  return parse_project(*body);
}

Result<ModrinthVersionBrief> fetch_pack_version(PackResolver& resolver, const std::string& version_id) {
  if (auto checked = check_modrinth_id(version_id); !checked) return std::unexpected(checked.error());
  auto body = pack_get(resolver, "/v2/version/" + version_id);
  if (!body) return std::unexpected(body.error());
  return parse_version_brief(*body);
}

bool fits_pack(const ModrinthVersionBrief& version, std::string_view minecraft_version) {
  return lists(version.game_versions, minecraft_version) && lists(version.loaders, "fabric");
}

// A resolved mod declares another resolved one incompatible.
bool declares_incompatible(const ModrinthVersionBrief& version, const std::map<std::string, PackResolver::Resolved>& all) {
  for (const ModrinthDependency& dependency : version.dependencies) {
    if (dependency.dependency_type != "incompatible") continue;
    for (const auto& [id, other] : all) {
      const ModrinthVersionBrief& candidate = other.version;
      // A dependency with a version id concerns that version alone, even if it names the project
      // too: if it names V1 and the pack holds V2 of the same project, this is no conflict.
      if (dependency.version_id && candidate.id == *dependency.version_id) return true;
      // Without a version id, whichever version of the project was resolved conflicts.
      if (!dependency.version_id && dependency.project_id && candidate.project_id == *dependency.project_id) return true;
      // A file name is tested in addition to the ids, against each file of the candidate and not
      // just the one the plan will use.
      if (dependency.file_name &&
          std::ranges::any_of(candidate.files, [&](const ModrinthFile& f) { return f.filename == *dependency.file_name; })) {
        return true;
      }
    }
  }
  return false;
}

// The projects a resolved version requires: each required dependency names its project, or a
// version that the resolution added under its project.
std::vector<std::string> required_projects(const ModrinthVersionBrief& version,
                                           const std::map<std::string, PackResolver::Resolved>& all) {
  std::vector<std::string> projects;
  for (const ModrinthDependency& dependency : version.dependencies) {
    if (dependency.dependency_type != "required") continue;
    std::optional<std::string> project = dependency.project_id;
    if (!project && dependency.version_id) {
      // The map is keyed by project, so a version id has to be searched for among the values. This
      // needs a finished resolution; before that the required version might not be in the map yet.
      const auto found = std::ranges::find_if(all, [&](const auto& item) { return item.second.version.id == *dependency.version_id; });
      if (found != all.end()) project = found->first;
    }
    // Two dependencies can lead to the same project, which is listed once.
    if (project && std::ranges::find(projects, *project) == projects.end()) projects.push_back(*project);
  }
  return projects;
}

// The projects a version declares incompatible by their id.
std::vector<std::string> incompatible_projects(const ModrinthVersionBrief& version) {
  std::vector<std::string> projects;
  for (const ModrinthDependency& dependency : version.dependencies) {
    // Entries that give only a version id or a file name are not listed here;
    // declares_incompatible still tests them within the pack.
    if (dependency.dependency_type == "incompatible" && dependency.project_id) projects.push_back(*dependency.project_id);
  }
  return projects;
}

}  // namespace

Result<std::optional<ModrinthVersionBrief>> fetch_pack_versions(PackResolver& resolver, std::string_view project_id) {
  if (auto checked = check_modrinth_id(project_id); !checked) return std::unexpected(checked.error());
  // The braces make a JSON array with one element, so "1.21.4" is sent as ["1.21.4"], the same
  // form as the loaders value.
  const nlohmann::json game_versions = {resolver.minecraft_version};
  auto body = pack_get(resolver, "/v2/project/" + std::string(project_id) + "/version",
                       {{"loaders", R"(["fabric"])"}, {"game_versions", game_versions.dump()}, {"include_changelog", "false"}});
  if (!body) return std::unexpected(body.error());
  auto versions = parse_version_briefs(*body);
  if (!versions) return std::unexpected(versions.error());
  std::vector<ModrinthVersionBrief> qualifying;
  // The query already asks for these conditions except the release type, but the answer is tested
  // against all of them before a version is used.
  for (ModrinthVersionBrief& version : *versions) {
    if (version.project_id == project_id && version.version_type == "release" &&
        fits_pack(version, resolver.minecraft_version)) {
      qualifying.push_back(std::move(version));
    }
  }
  // Latest date first; versions with equal dates keep the order of the answer, so the choice is
  // repeatable for the same answer.
  std::ranges::stable_sort(qualifying, std::ranges::greater(), &ModrinthVersionBrief::date_published);
  // No fitting release is a value, not an error, because the callers differ: a chosen mod is
  // skipped with a warning, a required one fails the resolution.
  if (qualifying.empty()) return std::optional<ModrinthVersionBrief>();
  return std::optional(std::move(qualifying.front()));
}

Status resolve_pack_dependencies(PackResolver& resolver, const ModrinthVersionBrief& version, bool dependency) {
  if (auto checked = check_modrinth_id(version.id); !checked) return checked;
  if (auto checked = check_modrinth_id(version.project_id); !checked) return checked;
  if (!fits_pack(version, resolver.minecraft_version)) {
    return fail("Gerekli mod sürümü Minecraft/Fabric seçimiyle uyumlu değil.");
  }
  // A project is held in one version only. Meeting the same version again ends the walk here,
  // which also stops circular requirements; another version is a conflict, for example V2 taken as
  // the newest and V1 then required by id.
  if (const auto held = resolver.resolved.find(version.project_id); held != resolver.resolved.end()) {
    if (held->second.version.id == version.id) return {};
    return fail(fmt::format("Bağımlılık sürümü çakışıyor: {}", version.project_id));
  }
  // Comes after the lookup above, so a project already held is accepted even when the map is full.
  if (resolver.resolved.size() >= kMaxPackProjects) return fail("Bağımlılık sayısı sınırı aşıldı.");
  auto project = fetch_pack_project(resolver, version.project_id);
  if (!project) return std::unexpected(project.error());
  if (project->id != version.project_id || project->project_type != "mod" || project->client_side == "unsupported") {
    return fail("Gerekli proje istemci modu değil.");
  }
  // Within this file only a dependency fixed by version id can get here as a beta or alpha, since
  // fetch_pack_versions returns releases alone. It is accepted, with a warning.
  if (version.version_type != "release") {
    resolver.warnings.push_back(
        fmt::format("{}: gerekli bağımlılık {} türünde.", project->title, version.version_type));
  }
  static const std::set<std::string, std::less<>> kKnownTypes{"required", "optional", "embedded", "incompatible"};
  // All types are tested before the version is added or a requirement is fetched, so an unknown
  // one stops the walk early.
  for (const ModrinthDependency& required : version.dependencies) {
    if (!kKnownTypes.contains(required.dependency_type)) {
      return fail("Bilinmeyen bağımlılık türü; paket güvenli biçimde durduruldu.");
    }
  }
  // Added before its requirements are walked: if A requires B and B requires A, the second visit
  // to A finds it held and returns. The first visit also fixes the `dependency` flag, so a chosen
  // mod reached earlier as a requirement keeps true.
  resolver.resolved.emplace(version.project_id, PackResolver::Resolved{*project, version, dependency});
  for (const ModrinthDependency& required : version.dependencies) {
    // Optional and embedded dependencies are not followed; incompatible ones are judged once the
    // map is complete.
    if (required.dependency_type != "required") continue;
    // A version id takes precedence over the project id, which then only serves to confirm the
    // fetched version.
    if (required.version_id) {
      auto fetched = fetch_pack_version(resolver, *required.version_id);
      if (!fetched) return std::unexpected(fetched.error());
      if (fetched->id != *required.version_id || (required.project_id && fetched->project_id != *required.project_id)) {
        return fail("Bağımlılık kimliği eşleşmiyor.");
      }
      if (auto walked = resolve_pack_dependencies(resolver, *fetched, true); !walked) return walked;
    } else if (required.project_id) {
      // Whichever version is held satisfies a requirement that names only the project. Fetching
      // the newest instead could clash with an older version held because another mod fixed it.
      if (resolver.resolved.contains(*required.project_id)) continue;
      auto found = fetch_pack_versions(resolver, *required.project_id);
      if (!found) return std::unexpected(found.error());
      if (!*found) return fail("Uyumlu kararlı bağımlılık bulunamadı");
      if (auto walked = resolve_pack_dependencies(resolver, **found, true); !walked) return walked;
    } else {
      return fail("Dosya adına bağlı bağımlılık güvenli biçimde çözülemedi.");
    }
  }
  return {};
}

Result<PerformancePlan> resolve_performance_pack(const std::string& minecraft_version,
                                                 const std::vector<std::string>& selection) {
  if (!valid_version_text(minecraft_version)) return fail("Fabric sürüm kimliği geçersiz.");
  // Counts the keys before repeats are dropped, so ten keys fail even if some are equal.
  if (selection.empty() || selection.size() > std::size(performance_candidates)) return fail("En az bir mod seçin.");
  std::vector<const PerformanceCandidate*> chosen;
  for (const std::string& key : selection) {
    const auto found = std::ranges::find(performance_candidates, key, &PerformanceCandidate::key);
    if (found == std::end(performance_candidates)) return fail("Bilinmeyen mod seçimi.");
    // The pointers lead into the constant table, so equal keys give equal addresses and a repeated
    // key is dropped. The order of the selection is kept.
    if (std::ranges::find(chosen, &*found) == chosen.end()) chosen.push_back(&*found);
  }
  auto client = modrinth_client(false);
  if (!client) return std::unexpected(client.error());
  PackResolver resolver{.warnings = {}, .client = std::move(*client), .minecraft_version = minecraft_version, .resolved = {}};
  for (const PerformanceCandidate* candidate : chosen) {
    auto version = fetch_pack_versions(resolver, candidate->project_id);
    if (!version) return std::unexpected(version.error());
    if (!*version) {
      resolver.warnings.push_back(fmt::format("{}: {} için uyumlu kararlı Fabric sürümü yok; pakete eklenmedi.",
                                              candidate->name, minecraft_version));
      continue;
    }
    if (auto walked = resolve_pack_dependencies(resolver, **version, false); !walked) return std::unexpected(walked.error());
  }
  PerformancePlan plan{.minecraft_version = minecraft_version, .mods = {}, .warnings = {}};
  std::set<std::string> names;
  std::uint64_t total = 0;
  // Runs only after every chosen mod is walked, as a mod may declare a later addition
  // incompatible. The map yields the mods by project id.
  for (const auto& [id, mod] : resolver.resolved) {
    if (declares_incompatible(mod.version, resolver.resolved)) {
      return fail(fmt::format("Paket içinde uyumsuz modlar var: {}", mod.project.title));
    }
    const ModrinthFile* file = choose_jar_file(mod.version.files);
    if (!file) return fail("Mod JAR dosyası bulunamadı");
    if (auto checked = check_modrinth_file(*file, kModFileEndings); !checked) return std::unexpected(checked.error());
    // Names are compared in lower case, because "Sodium.jar" and "sodium.jar" are one file on a
    // file system that ignores case.
    if (!names.insert(ascii_lower(file->filename)).second) return fail("Mod dosya adları çakışıyor.");
    total += file->size;
    plan.mods.push_back(PerformancePackMod{.project_id = mod.project.id,
                                           .title = mod.project.title,
                                           .version_id = mod.version.id,
                                           .version = mod.version.version_number,
                                           .filename = file->filename,
                                           .size = file->size,
                                           .dependency = mod.dependency,
                                           .file = *file,
                                           .requires_ = required_projects(mod.version, resolver.resolved),
                                           .incompatible = incompatible_projects(mod.version)});
  }
  // Reached when each chosen mod was skipped for want of a release, since a walk that succeeds
  // leaves at least one entry.
  if (plan.mods.empty()) return fail("Bu Minecraft sürümü için uyumlu performans modu bulunamadı.");
  if (total > kMaxModPlanBytes) return fail("Performans paketi boyut sınırını aşıyor.");
  // Replaces the map's project id order; mods with equal titles stay in id order.
  std::ranges::stable_sort(plan.mods, std::less{}, &PerformancePackMod::title);
  plan.warnings = std::move(resolver.warnings);
  return plan;
}

nlohmann::ordered_json performance_mods_json(const std::vector<PerformancePackMod>& mods) {
  return json::write_json(mods);
}

// The field table above is visible in this source file only, so other files write the type through
// this declared function.
json::Value write_json(const PerformancePackMod& value) { return json::write_record(value); }

json::ShapeRef describe_json(json::Describer& describer, json::Tag<PerformancePackMod>) {
  return json::describe_record<PerformancePackMod>(describer);
}

// These keys must exist in performance_candidates, or each call fails as an unknown selection.
Result<PerformancePlan> default_performance_selection(const std::string& minecraft_version) {
  return resolve_performance_pack(minecraft_version, {"sodium", "lithium", "ferritecore"});
}

}  // namespace zenvar
