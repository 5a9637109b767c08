/*
 * Turns the player's edition choice and the stored client mod state into a game folder ready to
 * start. The steps of an install pass nothing to each other but the data folder and the profile:
 * each reads the state and the files again from disk, so their order carries the meaning. An old
 * linked folder is taken over before a new one is created, foreign Iris jars leave before the
 * launcher's own mods are copied in, and the JSON files for the client mod come last. Failures up
 * to the performance mods stop the install, while a failed server list or support file is only
 * printed.
 */
#include "zclient/install_zclient.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <system_error>

#include "foundation/files.h"
#include "foundation/text.h"
#include "mods/mod_apply.h"
#include "mods/mod_file_checks.h"
#include "profiles/profile_folders.h"
#include "records/json/document.h"
#include "zclient/client_mod_jar.h"
#include "zclient/edition_choice.h"
#include "mods/fabric_mod_json.h"
#include "zclient/performance_mods.h"

namespace zenvar {
namespace {

constexpr std::string_view kClientModProfileName = "ZClient";

// Prints nothing on success; on failure the error's text fills the single placeholder of the
// message. It is meant for steps whose failure must not keep the player from starting the game.
void report_and_go_on(fmt::format_string<std::string> message, const Status& outcome) {
  if (!outcome) fmt::print(stderr, "{}\n", fmt::format(message, outcome.error().text()));
}

// The client mod's game folder after the mods' own link check, which refuses links at the data
// folder, the game folder and its mods folder; the "zclient" folder between them is refused here.
Result<std::filesystem::path> client_mod_game_folder(const std::filesystem::path& data_dir, const Profile& profile) {
  // What comes back is the game folder itself, so callers append "mods" on their own. Its error is
  // passed on unchanged before the "zclient" folder is looked at.
  auto game_dir = profile_mods_dir(data_dir, profile);
  if (!game_dir) return game_dir;
  if (Status refused = refuse_links(data_dir / "zclient"); !refused) return std::unexpected(refused.error());
  return game_dir;
}

// The profile that the client mod's state still links, when the client mod made it, hands its
// folder over as the client mod's game folder while that folder does not exist yet; the link is
// cleared either way, so this happens once.
Status adopt_linked_profile(const std::filesystem::path& data_dir) {
  const ClientModState state = read_zclient_state(data_dir);
  // With no link left there is nothing to take over, and the state file is not written again.
  if (!state.profile) return {};
  const Uuid linked = *state.profile;
  const std::filesystem::path old_folder = data_dir / "instances" / linked.to_string();
  const std::filesystem::path game_dir = zclient_game_dir(data_dir);
  std::error_code error;
  // symlink_status looks at the entry itself, so a symbolic link standing where the old folder
  // should be does not count as a folder and is not moved.
  const bool folder_there = std::filesystem::is_directory(std::filesystem::symlink_status(old_folder, error));
  // A lookup that ends in an error counts as missing too; if the folder cannot be reached after
  // all, the rename below reports it.
  const bool game_dir_missing = std::filesystem::symlink_status(game_dir, error).type() ==
                                    std::filesystem::file_type::not_found ||
                                static_cast<bool>(error);
  // Everything must hold before a folder is moved: it exists, nothing would be overwritten, it is
  // not already the client mod's own profile, and its marker shows that the client mod made it. A
  // player's own profile therefore stays where it is and merely loses the link.
  if (folder_there && game_dir_missing && linked != ZCLIENT_PROFILE_ID && is_client_mod_made_profile(data_dir, linked)) {
    // The rename needs the parent of its target to exist, which on a first install it may not.
    if (Status created = create_folders(game_dir.parent_path()); !created) return created;
    std::filesystem::rename(old_folder, game_dir, error);
    // Returning here leaves the link in the state, so the next install tries the move again.
    if (error) return fail("Eski ZClient klasörü taşınamadı", rename_error(error, old_folder, game_dir));
  }
  return update_zclient_state(data_dir, [](ClientModState& changed) { changed.profile.reset(); });
}

// Compares in lower case: "zclient-1.2.jar" and "ZClient-old.JAR" count as older jars, while the
// current jar's name in any spelling does not. Folders and links with such a name are left alone,
// as is an entry whose type cannot be read.
bool is_older_client_mod_jar(const std::filesystem::directory_entry& entry) {
  const std::string name = ascii_lower(decode_lossy(entry.path().filename().string()));
  if (name.size() <= 6 || !name.starts_with("zclient") || !name.ends_with(".jar") ||
      name == ascii_lower(kClientModJarName)) {
    return false;
  }
  std::error_code error;
  return entry.symlink_status(error).type() == std::filesystem::file_type::regular && !error;
}

// Removes the older client-mod jars from the mods folder and writes ZClient.jar when the one
// there differs from the embedded jar.
Status write_client_mod_jar(const std::filesystem::path& mods) {
  if (Status created = create_folders(mods); !created) return created;
  std::error_code error;
  // The paths are collected first and removed after the loop, because the standard leaves open
  // what a directory iterator shows of entries changed while it runs. It also means that a listing
  // that fails removes nothing.
  std::vector<std::filesystem::path> older;
  for (std::filesystem::directory_iterator it(mods, error), end; !error && it != end; it.increment(error)) {
    if (is_older_client_mod_jar(*it)) older.push_back(it->path());
  }
  if (error) return std::unexpected(file_error(error, mods));
  for (const auto& path : older) {
    std::filesystem::remove(path, error);
    if (error) return fail("Eski ZClient dosyası kaldırılamadı", file_error(error, path));
  }
  const std::span<const unsigned char> jar = zclient_jar();
  const std::string_view wanted(reinterpret_cast<const char*>(jar.data()), jar.size());
  // Any spelling of the name is the same file to a player: the one present is compared and kept.
  const std::filesystem::path target = find_client_mod_jar(mods).value_or(mods / kClientModJarName);
  // A jar that is missing or cannot be read falls through to the write; one with the same bytes is
  // left untouched.
  if (const auto present = read_file(target); present && *present == wanted) return {};
  if (Status written = write_atomic(target, wanted); !written) return fail("ZClient yazılamadı", written.error());
  return {};
}

// Moves Iris jars that are not the launcher's own out of the mods folder (into the client mod's
// disabled-mods folder); when the player chose the performance mods for this version, the
// launcher's own Iris is installed in their place.
Status set_iris_aside(const std::filesystem::path& data_dir, const std::filesystem::path& mods,
                      const std::string& version) {
  std::vector<std::filesystem::path> found;
  std::error_code error;
  std::filesystem::directory_iterator it(mods, error);
  // A mods folder that cannot be opened counts as one without Iris jars and does not stop the
  // install.
  if (error) return {};
  for (std::filesystem::directory_iterator end; it != end; it.increment(error)) {
    // A listing that breaks off midway ends only the search; the jars found up to then are still
    // moved.
    if (error) break;
    if (is_iris_jar(it->path())) found.push_back(it->path());
  }
  // Without a foreign Iris nothing more happens here, so this step installs the launcher's own
  // Iris only as a replacement for one it has just moved away.
  if (found.empty()) return {};
  const std::filesystem::path aside = zclient_own_dir(data_dir) / "disabled-mods";
  if (Status created = create_folders(aside); !created) return created;
  for (const auto& path : found) {
    if (!path.has_filename()) return fail("Mod dosyası adı geçersiz");
    std::error_code ignored;
    // A jar of the same name set aside earlier gives way to the newer one. The result is ignored
    // because the rename that follows reports a real obstacle.
    std::filesystem::remove(aside / path.filename(), ignored);
    std::filesystem::rename(path, aside / path.filename(), error);
    if (error) return fail("Uyumsuz Iris dosyası kenara alınamadı", rename_error(error, path, aside / path.filename()));
  }
  const ClientModState state = read_zclient_state(data_dir);
  if (const auto decision = state.performance.find(version);
      decision != state.performance.end() && decision->second == InstallDecision::Installed) {
    // The foreign jars stay aside even when the replacement cannot be installed, for example
    // without a network, and the game can then start without Iris.
    report_and_go_on("Uyumlu Iris kurulamadı: {}", install_iris(data_dir, version));
  }
  return {};
}

Status write_own_file(const std::filesystem::path& data_dir, std::string_view name, std::string_view content) {
  const std::filesystem::path folder = zclient_own_dir(data_dir);
  if (Status created = create_folders(folder); !created) return created;
  return write_atomic(folder / name, content);
}

}  // namespace

// A marker that cannot be read gives false, so a folder of unknown origin is never treated as the
// client mod's. Id and name must match in the same entry: the right id under another name is not
// enough.
bool is_client_mod_made_profile(const std::filesystem::path& data_dir, const Uuid& id) {
  const auto profiles = read_profile_marker(data_dir);
  if (!profiles) return false;
  return std::ranges::any_of(*profiles,
                             [&](const Profile& p) { return p.id == id && p.name == kClientModProfileName; });
}

bool is_iris_jar(const std::filesystem::path& path) {
  // The name tests come first because they cost nothing, while reading fabric.mod.json means
  // opening the archive. The metadata decides in the end: a jar named "irisflowers.jar" with
  // another mod id is not Iris, and neither is a jar whose metadata cannot be read.
  const std::string name = unicode_lower(decode_lossy(path.filename().string()));
  if (!name.ends_with(".jar") || name.find("iris") == std::string::npos) return false;
  if (name == unicode_lower(kZClientIrisFileName)) return false;
  const auto meta = read_fabric_mod_json(path);
  return meta && meta->id == "iris";
}

// Makes the mods folder follow the edition's performance folder for a fixed set of file names.
// Jars under other names are not touched, so the player's own mods stay.
Status sync_zclient_performance_mods(const std::filesystem::path& data_dir, const Profile& profile) {
  auto game_dir = client_mod_game_folder(data_dir, profile);
  if (!game_dir) return std::unexpected(game_dir.error());
  const std::filesystem::path mods = *game_dir / "mods";
  const ClientModState state = read_zclient_state(data_dir);
  const auto decision = state.performance.find(profile.version);
  // A version without any recorded decision counts as not enabled, just like a declined one, and
  // its performance jars are removed below.
  const bool enabled = decision != state.performance.end() && decision->second == InstallDecision::Installed;
  const std::filesystem::path source = zclient_performance_dir(data_dir, profile.version);
  std::vector<std::string_view> names;
  for (const auto& mod : zclient_performance_mods) names.push_back(mod.file_name);
  names.push_back(kZClientIrisFileName);
  for (const std::string_view name : names) {
    // A file that the performance folder lacks is removed from the mods folder even when the mods
    // are enabled, so an optional mod or an Iris that was dropped there does not linger here.
    if (enabled && is_existing_file(source / name)) {
      auto bytes = read_file(source / name);
      if (!bytes) return std::unexpected(bytes.error());
      if (const auto present = read_file(mods / name); present && *present == *bytes) continue;
      if (Status written = write_atomic(mods / name, *bytes); !written) return written;
    } else if (is_existing_file(mods / name)) {
      std::error_code error;
      std::filesystem::remove(mods / name, error);
      if (error) return std::unexpected(file_error(error, mods / name));
    }
  }
  return write_own_file(data_dir, "performance.json",
                        state.performance_notice_hidden ? R"({"hide_notice":true})" : R"({"hide_notice":false})");
}

// The source must hold a callable, since calling an empty std::function throws instead of
// returning a Status.
Status write_zclient_servers(const std::filesystem::path& data_dir, const ServerListSource& servers) {
  const nlohmann::json document{{"servers", servers_to_value(servers(data_dir))}};
  // Server names may hold bytes that are not valid UTF-8; the replace handler writes a replacement
  // character for them where the default would throw.
  return write_own_file(data_dir, "servers.json", document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

Status write_support_json(const std::filesystem::path& data_dir) {
  return write_own_file(data_dir, "support.json", default_support_json);
}

Result<Profile> install_zclient(const std::filesystem::path& data_dir, const ServerListSource& servers) {
  // This must run before create_game_dir: once the new game folder exists, the old one is no
  // longer moved in and only its link is cleared.
  if (Status adopted = adopt_linked_profile(data_dir); !adopted) return std::unexpected(adopted.error());
  const ZClientEdition edition = zclient_selected_version(data_dir);
  const ClientModState state = read_zclient_state(data_dir);
  // A loader version in the state wins over the edition's default. As it comes from a file, its
  // form is checked before it goes into the profile.
  const std::string loader_version = state.loader.value_or(std::string(edition.fabric_loader));
  if (!is_loader_id(loader_version)) return fail("Fabric sürüm kimliği geçersiz.");
  const Profile profile{.appearance = {},
                        .kind = ProfileKind::Custom,
                        .id = ZCLIENT_PROFILE_ID,
                        .name = std::string(kClientModProfileName),
                        .version = std::string(edition.minecraft),
                        .loader = Loader::Fabric,
                        .loader_version = loader_version};
  if (auto created = create_game_dir(data_dir, profile); !created) return std::unexpected(created.error());
  auto game_dir = client_mod_game_folder(data_dir, profile);
  if (!game_dir) return std::unexpected(game_dir.error());
  if (Status written = write_client_mod_jar(*game_dir / "mods"); !written) return std::unexpected(written.error());
  // The jar step may just have created the mods folder, so the link check runs again before
  // anything is moved out of it.
  game_dir = client_mod_game_folder(data_dir, profile);
  if (!game_dir) return std::unexpected(game_dir.error());
  if (Status aside = set_iris_aside(data_dir, *game_dir / "mods", profile.version); !aside) {
    return std::unexpected(aside.error());
  }
  // Comes after the Iris step because that step puts a fresh Iris into the performance folder, and
  // only this call copies it into the mods folder.
  if (Status synced = sync_zclient_performance_mods(data_dir, profile); !synced) return std::unexpected(synced.error());
  report_and_go_on("ZClient sunucu listesi yazılamadı: {}", write_zclient_servers(data_dir, servers));
  report_and_go_on("ZClient destek bağlantıları yazılamadı: {}", write_support_json(data_dir));
  return profile;
}

}  // namespace zenvar
