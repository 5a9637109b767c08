/*
 * Downloads the performance mods and Iris from Modrinth into one folder per edition and records
 * the player's decision in the client mod state. Each download goes from the version list through
 * the choice of a release to the choice of a jar, which is checked before it is fetched. Iris
 * takes a longer way: it is staged together with a Sodium, their metadata is compared, and only a
 * fitting pair is moved into the folder. Installing the performance mods refreshes an Iris already
 * there, since a new Sodium may no longer suit it. Nothing here writes to the game's mods folder.
 */
#include "zclient/performance_mods.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <system_error>

#include "foundation/clients.h"
#include "foundation/data_dir.h"
#include "foundation/files.h"
#include "platforms/approved_download.h"
#include "platforms/modrinth_api.h"
#include "platforms/modrinth_file_check.h"
#include "records/json/document.h"
#include "mods/fabric_mod_json.h"
#include "zclient/mod_versions.h"

namespace zenvar {
namespace {

// Sodium's Modrinth project, by which Iris names the Sodium it needs.
constexpr std::string_view kSodiumProjectId = "AANobbMI";
// Lies inside the performance folder, so that moving a staged jar into place is a rename within
// the same folder tree and not a copy from elsewhere.
constexpr std::string_view kIrisStagingFolder = ".iris-new";

// Installs, removals and Iris installs share the performance folders and their staging folder;
// within the process they run one at a time (an install refreshes Iris inside its own turn).
std::recursive_mutex& performance_lock() {
  // The mutex is recursive because install_zclient_performance calls install_iris while it holds
  // the lock; a plain mutex must not be locked twice by one thread. It guards against other
  // threads, not against another process.
  static std::recursive_mutex lock;
  return lock;
}

Status check_ready_edition(std::string_view minecraft) {
  const auto edition = find_zclient_edition(minecraft);
  // An edition that is unknown and one that is known but not ready are refused with the same
  // message.
  if (!edition || !edition->ready) return fail("ZClient bu Minecraft sürümü için hazır değil.");
  return {};
}

// One predicate or a list of them, as fabric.mod.json writes a dependency.
bool any_predicate_matches(const nlohmann::json& value, std::string_view version) {
  if (value.is_string()) return version_range_matches(value.get<std::string>(), version);
  if (value.is_array()) {
    // The entries of a list are alternatives: one match is enough, entries that are not strings
    // are skipped, and an empty list matches nothing.
    return std::ranges::any_of(value, [&](const nlohmann::json& element) {
      return element.is_string() && version_range_matches(element.get<std::string>(), version);
    });
  }
  return false;
}

// Checks the pair from both sides: the Sodium that Iris asks for, the Iris versions Sodium
// refuses, and the Sodium versions Iris refuses. With a need of "0.5.x", Sodium 0.5.11 passes and
// 0.6.0 fails. A side that says nothing about the other raises no objection.
bool iris_fits_sodium(const FabricMeta& iris, const FabricMeta& sodium) {
  if (const auto needs = iris.depends.find("sodium"); needs != iris.depends.end()) {
    // A need written in some other JSON form is passed over; without the type test it would match
    // nothing and refuse every Sodium.
    if ((needs->second.is_string() || needs->second.is_array()) && !any_predicate_matches(needs->second, sodium.version)) {
      return false;
    }
  }
  if (const auto breaks = sodium.breaks.find("iris"); breaks != sodium.breaks.end()) {
    if (any_predicate_matches(breaks->second, iris.version)) return false;
  }
  if (const auto breaks = iris.breaks.find("sodium"); breaks != iris.breaks.end()) {
    if (any_predicate_matches(breaks->second, sodium.version)) return false;
  }
  return true;
}

// Tells a failed request from an empty list: the first passes Modrinth's error on, the second says
// that the mod is not published for this Minecraft version. The slug goes into the request, the
// label into the message.
Result<ModrinthVersion> pick_published(std::string_view slug, std::string_view label, std::string_view minecraft) {
  auto versions = fetch_zclient_mod_versions(slug, minecraft);
  if (!versions) return std::unexpected(versions.error());
  auto picked = pick_release_version(*versions);
  if (!picked) return fail(fmt::format("{}, Minecraft {} için henüz yayımlanmadı.", label, minecraft));
  return std::move(*picked);
}

// An exact Sodium version named by Iris as a required dependency wins. When Iris names none, or
// names only the project, the usual choice for the Minecraft version is taken and the later
// metadata check decides whether it fits.
Result<ModrinthVersion> sodium_for(const ModrinthVersion& iris, std::string_view minecraft) {
  const auto dependency = std::ranges::find_if(iris.dependencies, [](const ModrinthDependency& d) {
    return d.dependency_type == "required" && d.project_id == kSodiumProjectId;
  });
  if (dependency != iris.dependencies.end() && dependency->version_id) {
    // The id comes from an answer off the network and becomes part of the next request's path, so
    // its form is checked first.
    if (Status valid = check_modrinth_id(*dependency->version_id); !valid) return std::unexpected(valid.error());
    auto answer = modrinth_get("version/" + *dependency->version_id, {});
    if (!answer) return std::unexpected(answer.error());
    return json::read_value<ModrinthVersion>(*answer);
  }
  return pick_published("sodium", "Sodium", minecraft);
}

// The steps of install_iris between creating and removing its staging folder.
Status stage_and_move_iris(const std::filesystem::path& folder, const std::filesystem::path& staging,
                           std::string_view minecraft) {
  auto iris = pick_published("iris", "Iris", minecraft);
  if (!iris) return std::unexpected(iris.error());
  auto sodium = sodium_for(*iris, minecraft);
  if (!sodium) return std::unexpected(sodium.error());
  const auto staged_iris = staging / kZClientIrisFileName;
  const auto staged_sodium = staging / "ZenvarPerf-sodium.jar";
  // Both jars must be on disk before the check, because the version needs are read from the
  // fabric.mod.json inside them and not from Modrinth's record.
  if (Status got = download_zclient_mod(iris->files, "iris", staged_iris); !got) return got;
  if (Status got = download_zclient_mod(sodium->files, "sodium", staged_sodium); !got) return got;
  auto sodium_meta = read_fabric_mod_json(staged_sodium);
  if (!sodium_meta) return std::unexpected(sodium_meta.error());
  auto iris_meta = read_fabric_mod_json(staged_iris);
  if (!iris_meta) return std::unexpected(iris_meta.error());
  // Up to this point only the staging folder has changed, so a pair that does not fit leaves the
  // installed jars as they were.
  if (!iris_fits_sodium(*iris_meta, *sodium_meta)) {
    return fail(fmt::format("Iris {} ile Sodium {} bu Minecraft sürümünde uyumlu değil.", iris->version_number,
                            sodium->version_number));
  }
  std::error_code error;
  const auto sodium_target = folder / "ZenvarPerf-sodium.jar";
  // Sodium moves first. If that fails, the new Iris is not moved either and does not end up beside
  // a Sodium it was not checked against.
  std::filesystem::rename(staged_sodium, sodium_target, error);
  if (error) return std::unexpected(rename_error(error, staged_sodium, sodium_target));
  const auto iris_target = folder / kZClientIrisFileName;
  std::filesystem::rename(staged_iris, iris_target, error);
  if (error) return std::unexpected(rename_error(error, staged_iris, iris_target));
  return {};
}

}  // namespace

Result<std::vector<ModrinthVersion>> fetch_zclient_mod_versions(std::string_view slug, std::string_view minecraft) {
  // Modrinth expects JSON lists as query values, so the version is dumped as an array: 1.21.1
  // becomes ["1.21.1"].
  const nlohmann::json game_versions = nlohmann::json::array({std::string(minecraft)});
  auto answer = modrinth_get(fmt::format("project/{}/version", slug),
                             {{"loaders", R"(["fabric"])"}, {"game_versions", game_versions.dump()}});
  if (!answer) return std::unexpected(answer.error());
  return json::read_value<std::vector<ModrinthVersion>>(*answer);
}

std::optional<ModrinthVersion> pick_release_version(const std::vector<ModrinthVersion>& versions) {
  const auto release = std::ranges::find(versions, "release", &ModrinthVersion::version_type);
  if (release != versions.end()) return *release;
  if (versions.empty()) return std::nullopt;
  return versions.front();
}

Status download_zclient_mod(const std::vector<ModrinthFile>& files, std::string_view slug,
                            const std::filesystem::path& target) {
  // The file marked as primary is preferred, but only if it is a jar. With a primary zip and a
  // second file ending in ".jar", the second is taken.
  auto chosen = std::ranges::find_if(files, [](const ModrinthFile& f) { return f.primary && f.filename.ends_with(".jar"); });
  if (chosen == files.end()) {
    chosen = std::ranges::find_if(files, [](const ModrinthFile& f) { return f.filename.ends_with(".jar"); });
  }
  if (chosen == files.end()) return fail(fmt::format("{} için indirilecek dosya bulunamadı.", slug));
  if (Status checked = check_modrinth_file(*chosen, kModFileEndings); !checked) return checked;
  auto client = modrinth_client(true);
  if (!client) return std::unexpected(client.error());
  std::error_code ignored;
  // The earlier jar goes only after the new file's record has passed its check and a client is at
  // hand, so a refusal before this point keeps it.
  std::filesystem::remove(target, ignored);
  // The download wants a cancel flag; this one stays false, as there is no way to cancel from
  // here.
  const std::atomic<bool> never_cancelled{false};
  return download_approved_mod(*client, *chosen, target, never_cancelled, kModFileEndings);
}

Status install_zclient_performance(const std::filesystem::path& data_dir, std::string_view minecraft) {
  const std::scoped_lock guard(performance_lock());
  if (Status ready = check_ready_edition(minecraft); !ready) return ready;
  const auto folder = zclient_performance_dir(data_dir, minecraft);
  if (Status created = create_folders(folder); !created) return created;
  // The mods are replaced one after another. A failure ends the install at once, with the earlier
  // mods already renewed and no new decision recorded.
  for (const auto& mod : zclient_performance_mods) {
    const auto target = folder / mod.file_name;
    auto versions = fetch_zclient_mod_versions(mod.slug, minecraft);
    if (!versions) return fail(fmt::format("{} indirilemedi", mod.slug), versions.error());
    const auto picked = pick_release_version(*versions);
    if (picked) {
      if (Status got = download_zclient_mod(picked->files, mod.slug, target); !got) {
        return fail(fmt::format("{} indirilemedi", mod.slug), got.error());
      }
    } else if (mod.required) {
      return fail(fmt::format("{}, Minecraft {} için henüz yayımlanmadı.", mod.slug, minecraft));
    } else {
      std::error_code ignored;
      // An optional mod with no version for this Minecraft is no error, but its jar from an
      // earlier install must go, or it would still be copied into the game.
      std::filesystem::remove(target, ignored);
    }
  }
  const std::string version(minecraft);
  // The decision is recorded only when the mods are in place, and before the Iris refresh below,
  // because install_iris refuses to work for an edition that has no decision or a declined one.
  if (Status recorded = update_zclient_state(data_dir,
                                             [&](ClientModState& state) {
                                               state.performance[version] = InstallDecision::Installed;
                                               state.performance_revision[version] = zclient_performance_revision;
                                             });
      !recorded) {
    return recorded;
  }
  // Only an Iris that is already there is refreshed; a player who never had it does not get it
  // through this path.
  if (is_existing_file(folder / kZClientIrisFileName)) {
    if (Status refreshed = install_iris(data_dir, minecraft); !refreshed) {
      std::fputs(fmt::format("Iris yenilenemedi: {}\n", refreshed.error().text()).c_str(), stderr);
      std::error_code error;
      // An Iris that could not be refreshed may not fit the Sodium just installed, so it is
      // removed and the install still succeeds. Only a jar that cannot be removed makes it fail.
      std::filesystem::remove(folder / kZClientIrisFileName, error);
      if (error) return std::unexpected(file_error(error, folder / kZClientIrisFileName));
    }
  }
  return {};
}

Status remove_zclient_performance(const std::filesystem::path& data_dir, std::string_view minecraft) {
  const std::scoped_lock guard(performance_lock());
  if (Status ready = check_ready_edition(minecraft); !ready) return ready;
  const auto folder = zclient_performance_dir(data_dir, minecraft);
  std::error_code error;
  // A missing folder is fine and the decision is still recorded. Otherwise the whole folder goes,
  // and with it the Iris jar and anything left in staging.
  if (std::filesystem::is_directory(folder, error)) {
    std::filesystem::remove_all(folder, error);
    if (error) return fail("Sodium ve Lithium dosyaları kaldırılamadı", file_error(error, folder));
  }
  const std::string version(minecraft);
  // Recorded after the files are gone, so a failed removal does not leave a declined decision
  // beside jars that still exist. The jars in the mods folder go at the next sync.
  return update_zclient_state(
      data_dir, [&](ClientModState& state) { state.performance[version] = InstallDecision::Declined; });
}

Status install_iris(const std::filesystem::path& data_dir, std::string_view minecraft) {
  const std::scoped_lock guard(performance_lock());
  if (Status ready = check_ready_edition(minecraft); !ready) return ready;
  const ClientModState state = read_zclient_state(data_dir);
  const auto decision = state.performance.find(std::string(minecraft));
  if (decision == state.performance.end() || decision->second == InstallDecision::Declined) {
    return fail("Iris için önce launcher'dan performans modlarını kur.");
  }
  const auto folder = zclient_performance_dir(data_dir, minecraft);
  const auto staging = folder / kIrisStagingFolder;
  std::error_code error;
  // Clears what an interrupted run may have left, so that no old jar is mistaken for a fresh
  // download. A staging folder that does not exist is not an error for remove_all.
  std::filesystem::remove_all(staging, error);
  if (error) return std::unexpected(file_error(error, staging));
  if (Status created = create_folders(staging); !created) return created;
  Status outcome = stage_and_move_iris(folder, staging, minecraft);
  // Runs after success and failure alike. Its own error is dropped so that the caller gets the
  // outcome of the install itself.
  std::filesystem::remove_all(staging, error);
  return outcome;
}

Result<std::vector<ZClientVersionStatus>> run_zclient_performance(std::string_view minecraft, bool install) {
  const std::filesystem::path data_dir = resolve_data_dir();
  const Status done =
      install ? install_zclient_performance(data_dir, minecraft) : remove_zclient_performance(data_dir, minecraft);
  if (!done) return std::unexpected(done.error());
  // Listed after the change, so the caller sees the editions with the new decision already in
  // them.
  return list_zclient_editions(data_dir);
}

}  // namespace zenvar
