#pragma once

// Prepares the client mod's game folder before every start and install of the client mod, and
// gives the profile under which the launcher installs or plays it.

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "records/profile.h"
#include "records/server_records.h"

namespace zenvar {

// The launcher's server list, as the client mod shows it in game.
using ServerListSource = std::function<std::vector<Server>(const std::filesystem::path& data_dir)>;

// The support record the client mod reads: three empty links, pretty, 55 bytes.
inline constexpr std::string_view default_support_json = "{\n  \"discord\": \"\",\n  \"website\": \"\",\n  \"presence\": \"\"\n}\n";

// Moves a linked profile's folder in once (only a folder the client mod itself made), builds the
// client mod's profile for the selected edition, creates its game folder, writes ZClient.jar when
// it differs (removing older client-mod jars), sets foreign Iris jars aside and installs the
// launcher's own Iris when the performance mods are installed, follows the performance decision
// in mods, and writes servers.json and support.json.
Result<Profile> install_zclient(const std::filesystem::path& data_dir, const ServerListSource& servers);

Status sync_zclient_performance_mods(const std::filesystem::path& data_dir, const Profile& profile);
Status write_zclient_servers(const std::filesystem::path& data_dir, const ServerListSource& servers);
Status write_support_json(const std::filesystem::path& data_dir);

// A jar whose name holds "iris" and whose fabric.mod.json names the mod "iris", other than the
// launcher's own Iris jar.
bool is_iris_jar(const std::filesystem::path& path);

// True when the launcher profile `id` is one the client mod made: its folder's marker names that
// id and the client mod's profile name. Only such a profile may be taken over or dropped.
bool is_client_mod_made_profile(const std::filesystem::path& data_dir, const Uuid& id);

}  // namespace zenvar
