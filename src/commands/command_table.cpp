#include "commands/command_table.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "commands/appearance_commands.h"
#include "commands/content_commands.h"
#include "commands/core_request_commands.h"
#include "commands/curseforge_browse_commands.h"
#include "commands/curseforge_key_commands.h"
#include "commands/curseforge_plan_commands.h"
#include "commands/mod_commands.h"
#include "commands/mod_profile_creation_command.h"
#include "commands/mod_version_commands.h"
#include "commands/modrinth_browse_commands.h"
#include "commands/performance_pack_commands.h"
#include "commands/loader_commands.h"
#include "commands/music_commands.h"
#include "commands/profile_backup_commands.h"
#include "commands/profile_commands.h"
#include "commands/profile_creation_commands.h"
#include "commands/quick_profile_commands.h"
#include "commands/server_commands.h"
#include "commands/storage_skin_commands.h"
#include "commands/system_memory_command.h"
#include "commands/version_commands.h"
#include "commands/zclient_commands.h"

namespace zenvar {
namespace {

constexpr CommandMode kSync = CommandMode::Sync;
constexpr CommandMode kAsync = CommandMode::Async;

// One entry per command.
constexpr std::array<CommandEntry, kCommandCount> kCommands{{
    {"add_local_account", kAsync, add_local_account},
    {"backup_profile", kAsync, backup_profile},
    {"cancel_operation", kAsync, cancel_operation},
    {"check_java", kAsync, check_java},
    {"content_install", kAsync, content_install},
    {"content_installed", kAsync, content_installed},
    {"content_versions", kAsync, content_versions},
    {"content_worlds", kAsync, content_worlds},
    {"copy_profile", kAsync, copy_profile},
    {"create_configured_profile", kAsync, create_configured_profile},
    {"create_profile", kAsync, create_profile},
    {"create_wizard_profile", kAsync, create_wizard_profile},
    {"curseforge_categories", kAsync, curseforge_categories},
    {"curseforge_clear_key", kAsync, curseforge_clear_key},
    {"curseforge_content_install", kAsync, curseforge_content_install},
    {"curseforge_files", kAsync, curseforge_files},
    {"curseforge_install", kAsync, curseforge_install},
    {"curseforge_key_status", kAsync, curseforge_key_status},
    {"curseforge_plan", kAsync, curseforge_plan},
    {"curseforge_project", kAsync, curseforge_project},
    {"curseforge_search", kAsync, curseforge_search},
    {"curseforge_set_key", kAsync, curseforge_set_key},
    {"get_news", kAsync, get_news},
    {"get_state", kAsync, get_state},
    {"install_java", kAsync, install_java},
    {"install_profile", kAsync, install_profile},
    {"install_version", kAsync, install_version},
    {"is_installed", kAsync, is_installed},
    {"join_server", kAsync, join_server},
    {"launch_game", kAsync, launch_game},
    {"launch_quick", kAsync, launch_quick},
    {"list_accounts", kAsync, list_accounts},
    {"list_installed_versions", kAsync, list_installed_versions},
    {"list_loader_versions", kAsync, list_loader_versions},
    {"list_profiles", kAsync, list_profiles},
    {"list_version_catalog", kAsync, list_version_catalog},
    {"list_versions", kAsync, list_versions},
    {"microsoft_login", kAsync, microsoft_login},
    {"mods_check_updates", kAsync, mods_check_updates},
    {"mods_create_fabric_profile", kAsync, mods_create_fabric_profile},
    {"mods_fetch_image", kAsync, mods_fetch_image},
    {"mods_install", kAsync, mods_install},
    {"mods_list", kAsync, mods_list},
    {"mods_plan", kAsync, mods_plan},
    {"mods_project", kAsync, mods_project},
    {"mods_removal_plan", kAsync, mods_removal_plan},
    {"mods_remove", kAsync, mods_remove},
    {"mods_search", kAsync, mods_search},
    {"mods_set_enabled", kAsync, mods_set_enabled},
    {"mods_versions", kAsync, mods_versions},
    {"open_external", kAsync, open_external},
    {"open_folder", kAsync, open_folder},
    {"player_skin", kAsync, player_skin},
    {"preview_performance_pack", kAsync, preview_performance_pack},
    {"profile_action", kAsync, profile_action},
    {"profile_statuses", kAsync, profile_statuses},
    {"read_appearance", kAsync, read_appearance},
    {"read_settings", kAsync, read_settings},
    {"recover_profiles", kAsync, recover_profiles},
    {"remove_account", kAsync, remove_account},
    {"remove_profile", kAsync, remove_profile},
    {"remove_version", kAsync, remove_version},
    {"rename_profile", kAsync, rename_profile},
    {"restore_profile", kAsync, restore_profile},
    {"save_appearance", kAsync, save_appearance},
    {"save_settings", kAsync, save_settings},
    {"select_account", kAsync, select_account},
    {"select_profile", kAsync, select_profile},
    {"select_quick", kAsync, select_quick},
    {"select_version", kAsync, select_version},
    {"server_favorite", kAsync, server_favorite},
    {"server_open_link", kAsync, server_open_link},
    {"server_ping", kAsync, server_ping},
    {"server_rate", kAsync, server_rate},
    {"server_vote", kAsync, server_vote},
    {"servers_list", kAsync, servers_list},
    {"servers_votes", kAsync, servers_votes},
    {"set_profile_loader", kAsync, set_profile_loader},
    {"spotify_control", kAsync, spotify_control},
    {"spotify_login", kAsync, spotify_login},
    {"spotify_logout", kAsync, spotify_logout},
    {"spotify_now_playing", kAsync, spotify_now_playing},
    {"spotify_status", kAsync, spotify_status},
    {"storage_usage", kAsync, storage_usage},
    {"system_memory", kSync, system_memory},
    {"zclient_install", kAsync, zclient_install},
    {"zclient_performance", kAsync, zclient_performance},
    {"zclient_performance_hide", kAsync, zclient_performance_hide},
    {"zclient_performance_notice", kAsync, zclient_performance_notice},
    {"zclient_play", kAsync, zclient_play},
    {"zclient_select_version", kAsync, zclient_select_version},
    {"zclient_versions", kAsync, zclient_versions},
}};

constexpr bool names_are_sorted_and_sized() {
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    const std::size_t size = kCommands[i].name.size();
    if (size < kShortestCommandName || size > kLongestCommandName) return false;
    if (i > 0 && !(kCommands[i - 1].name < kCommands[i].name)) return false;
  }
  return true;
}
static_assert(names_are_sorted_and_sized());

// A synchronous command runs on the window's own thread and must answer without waiting, so its
// handler is never a task; and it touches no disk, network or keyring, so there is only one.
constexpr bool synchronous_commands_are_plain() {
  std::size_t synchronous = 0;
  for (const CommandEntry& entry : kCommands) {
    if (entry.mode != CommandMode::Sync) continue;
    ++synchronous;
    if (!std::holds_alternative<PlainHandler>(entry.handler)) return false;
  }
  return synchronous == 1;
}
static_assert(synchronous_commands_are_plain());

// The entries ordered by name length, and where each length's run of entries starts, so a
// lookup compares only names of the length asked for.
struct LengthIndex {
  std::array<std::uint8_t, kCommandCount> order{};
  std::array<std::uint8_t, kLongestCommandName + 2> start{};
};

constexpr LengthIndex index_by_length() {
  LengthIndex index;
  for (std::size_t i = 0; i < kCommandCount; ++i) index.order[i] = static_cast<std::uint8_t>(i);
  std::ranges::sort(index.order, {}, [](std::uint8_t i) { return kCommands[i].name.size(); });
  std::size_t at = 0;
  for (std::size_t length = 0; length <= kLongestCommandName + 1; ++length) {
    while (at < kCommandCount && kCommands[index.order[at]].name.size() < length) ++at;
    index.start[length] = static_cast<std::uint8_t>(at);
  }
  return index;
}

constexpr LengthIndex kByLength = index_by_length();

}  // namespace

const CommandEntry* find_command(std::string_view name) {
  if (name.size() < kShortestCommandName || name.size() > kLongestCommandName) return nullptr;
  for (std::size_t i = kByLength.start[name.size()]; i < kByLength.start[name.size() + 1]; ++i) {
    const CommandEntry& entry = kCommands[kByLength.order[i]];
    if (std::memcmp(entry.name.data(), name.data(), name.size()) == 0) return &entry;
  }
  return nullptr;
}

std::span<const CommandEntry> command_table() { return kCommands; }

}  // namespace zenvar
