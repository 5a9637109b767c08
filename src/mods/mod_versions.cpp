/*
 * Compares a Modrinth project's versions with one profile's game version and loader, either to
 * offer them for a new install or to find updates for the mods in its manifest. Both paths fetch
 * the project's versions and let sort_modrinth_versions pick and order the fitting ones, so the
 * front of that list is the recommendation or the update candidate. The functions share no state,
 * and the record traits give the results their JSON form.
 */
#include "mods/mod_versions.h"

#include <algorithm>

#include "mods/curseforge_plan.h"
#include "mods/mod_manifest_file.h"
#include "platforms/modrinth_projects.h"
#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

// Must stand before the write_record and describe_record calls below, since a template has to be
// specialised before the first use that would instantiate it.
template <>
struct RecordTraits<ModVersionChoice> : RecordOptions {
  static constexpr std::string_view name = "ModVersionChoice";
  static constexpr auto fields =
      std::make_tuple(field("recommended", &ModVersionChoice::recommended),
                      field("compatible", &ModVersionChoice::compatible),
                      field("incompatible", &ModVersionChoice::incompatible));
};

template <>
struct RecordTraits<ModUpdate> : RecordOptions {
  static constexpr std::string_view name = "ModUpdate";
  static constexpr auto fields = std::make_tuple(field("project_id", &ModUpdate::project_id),
                                                 field("current", &ModUpdate::current),
                                                 field("update", &ModUpdate::update));
};

}  // namespace zenvar::json

namespace zenvar {
namespace {

// The best compatible version when it should replace the installed one.
std::optional<ModrinthVersion> newer_than_installed(std::vector<ModrinthVersion> compatible,
                                                    std::string_view installed_id) {
  // With the list best first as [C, B], an installed C gives nothing, while an installed B goes on
  // to the date check.
  if (compatible.empty() || compatible.front().id == installed_id) return std::nullopt;
  const auto installed = std::ranges::find(compatible, installed_id, &ModrinthVersion::id);
  // An installed version missing from the list no longer fits the profile, so the front is offered
  // whatever its date; one still listed gives way only to a strictly later date.
  if (installed != compatible.end() && compatible.front().date_published <= installed->date_published) {
    return std::nullopt;
  }
  return std::move(compatible.front());
}

}  // namespace

Result<ModVersionChoice> choose_mod_versions(std::string_view project, const Profile& profile,
                                             bool include_incompatible) {
  auto versions = fetch_mod_project(project);
  if (!versions) return std::unexpected(versions.error());
  ModVersionChoice choice;
  // Has to read the versions before the next statement moves them away.
  if (include_incompatible) choice.incompatible = incompatible_versions(*versions, profile.version, profile.loader);
  choice.compatible =
      sort_modrinth_versions(std::move(*versions), profile.version, modrinth_loader_names(profile.loader));
  if (!choice.compatible.empty()) choice.recommended = choice.compatible.front().id;
  return choice;
}

Result<std::vector<ModUpdate>> check_mod_updates(const std::filesystem::path& game_dir, const Profile& profile) {
  auto entries = validate_mod_manifest(game_dir);
  if (!entries) return std::unexpected(entries.error());
  const std::vector<std::string> loaders = modrinth_loader_names(profile.loader);
  std::vector<ModUpdate> updates;
  for (const InstalledModEntry& entry : *entries) {
    if (entry.project_id.starts_with(kCurseForgeEntryPrefix)) continue;
    auto versions = fetch_mod_project(entry.project_id);
    // Returning here also drops the updates already gathered from earlier entries.
    if (!versions) return std::unexpected(versions.error());
    auto newest = newer_than_installed(sort_modrinth_versions(std::move(*versions), profile.version, loaders),
                                       entry.version_id);
    if (newest) updates.push_back({entry.project_id, entry.version_id, std::move(*newest)});
  }
  return updates;
}

json::Value write_json(const ModUpdate& value) { return json::write_record(value); }
json::Value write_json(const ModVersionChoice& value) { return json::write_record(value); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModUpdate>) {
  return json::describe_record<ModUpdate>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModVersionChoice>) {
  return json::describe_record<ModVersionChoice>(describer);
}

}  // namespace zenvar
