/*
 * Reads projects and versions through modrinth_get and sorts out which versions fit a profile.
 * Project lookups start in get_project, which checks the identifier, so later paths built from the
 * same text are covered too. fetch_mod_project and fetch_dependency_project go on only when the
 * project's type is "mod". sort_modrinth_versions and incompatible_versions make no request; they
 * split a list in hand by the same version_supports test.
 */
#include "platforms/modrinth_projects.h"

#include <algorithm>

#include "game/list_rules.h"
#include "platforms/modrinth_api.h"

namespace zenvar {
namespace {

bool is_mod_project(const nlohmann::json& project) {
  if (!project.is_object()) return false;
  const auto type = project.find("project_type");
  // get_ref throws on a value that is not text, so is_string has to come first; a missing or odd
  // type counts as not a mod.
  return type != project.end() && type->is_string() && type->get_ref<const std::string&>() == "mod";
}

Result<nlohmann::json> get_project(std::string_view project) {
  if (auto checked = check_modrinth_id(project); !checked) return std::unexpected(checked.error());
  return modrinth_get("project/" + std::string(project), {});
}

// A text member of the project's answer; empty when it has none.
Result<std::string> project_text(std::string_view project, std::string_view key) {
  auto page = get_project(project);
  if (!page) return std::unexpected(page.error());
  // An answer of an unexpected shape counts as having no text; only a failed check or request is
  // an error.
  if (!page->is_object()) return std::string();
  const auto value = page->find(key);
  if (value == page->end() || !value->is_string()) return std::string();
  return value->get<std::string>();
}

}  // namespace

Result<nlohmann::json> fetch_modrinth_project(std::string_view project) {
  auto page = get_project(project);
  if (!page) return std::unexpected(page.error());
  // The identifier already passed its check inside get_project, so it can go into further paths
  // here.
  const std::string path = "project/" + std::string(project);
  auto members = modrinth_get(path + "/members", {});
  if (!members) return std::unexpected(members.error());
  auto versions = modrinth_get(path + "/version", {});
  if (!versions) return std::unexpected(versions.error());
  return nlohmann::json{{"project", std::move(*page)}, {"creators", std::move(*members)}, {"versions", std::move(*versions)}};
}

Result<std::vector<ModrinthVersion>> fetch_mod_project(std::string_view project) {
  auto page = get_project(project);
  if (!page) return std::unexpected(page.error());
  if (!is_mod_project(*page)) return fail("Yalnızca mod projeleri kurulabilir.");
  auto versions = modrinth_get("project/" + std::string(project) + "/version", {});
  if (!versions) return std::unexpected(versions.error());
  return read_modrinth_versions(*versions);
}

Result<ModrinthVersion> fetch_dependency_project(std::string_view version_id) {
  if (auto checked = check_modrinth_id(version_id); !checked) return std::unexpected(checked.error());
  auto answer = modrinth_get("version/" + std::string(version_id), {});
  if (!answer) return std::unexpected(answer.error());
  auto version = read_modrinth_version(*answer);
  if (!version) return std::unexpected(version.error());
  // The version has to be read first, because only its answer names the project. That identifier
  // also goes through get_project's check, although it came from Modrinth.
  auto page = get_project(version->project_id);
  if (!page) return std::unexpected(page.error());
  if (!is_mod_project(*page)) return fail("Bağımlılık bir mod projesi değil.");
  return std::move(*version);
}

Result<std::string> fetch_project_of_type(std::string_view project) { return project_text(project, "project_type"); }

Result<std::string> fetch_project_slug(std::string_view project) { return project_text(project, "slug"); }

std::vector<ModrinthVersion> sort_modrinth_versions(std::vector<ModrinthVersion> versions, std::string_view game_version,
                                                    std::span<const std::string> loaders) {
  // erase_if keeps the remaining versions in their given order, which the ranking falls back on
  // for ties.
  std::erase_if(versions, [&](const ModrinthVersion& version) { return !version_supports(version, game_version, loaders); });
  sort_versions_by_type(versions);
  return versions;
}

std::vector<ModrinthVersion> incompatible_versions(std::vector<ModrinthVersion> versions, std::string_view game_version,
                                                   Loader loader) {
  const std::vector<std::string> names = modrinth_loader_names(loader);
  // The reverse of the filter above: fitting versions are dropped. For Quilt, a version listing
  // only "fabric" and the right game version is removed as compatible.
  std::erase_if(versions, [&](const ModrinthVersion& version) { return version_supports(version, game_version, names); });
  return versions;
}

std::vector<std::string> modrinth_loader_names(Loader loader) {
  switch (loader) {
    case Loader::Fabric: return {"fabric"};
    // The widening goes one way: a version listed only for "quilt" does not fit Fabric.
    case Loader::Quilt: return {"quilt", "fabric"};
    case Loader::NeoForge: return {"neoforge"};
    case Loader::Forge: return {"forge"};
    case Loader::Vanilla:
    case Loader::OptiFine: return {};
  }
  // Reached only with a value that no case names. Without a default label, the compiler can warn
  // when a new loader lacks its case.
  return {};
}

}  // namespace zenvar
