/*
 * Holds the launcher's commands in one table fixed at compile time and finds an entry by name.
 * Each entry pairs a name and a mode with functions generated from its handler, which run it and
 * describe its arguments and reply. Static assertions check the names and the synchronous entries,
 * so a misplaced line stops the build. A lookup goes through a second table, which groups the
 * entries by name length and is derived from the first, so a new command needs no change there.
 */
#include "commands/command_table.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "commands/appearance_commands.h"
#include "commands/command_entry.h"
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
// Under this mode even a handler that answers without waiting is started as a task on the runtime,
// through run_plain in command_entry.h.
constexpr CommandMode kAsync = CommandMode::Async;

// One entry per command; each handler's signature gives its arguments and its reply.
constexpr std::array<CommandEntry, kCommandCount> kCommands{{
    command_entry<add_local_account>("add_local_account", kAsync),
    command_entry<backup_profile>("backup_profile", kAsync),
    command_entry<cancel_operation>("cancel_operation", kAsync),
    command_entry<check_java>("check_java", kAsync),
    command_entry<content_install>("content_install", kAsync),
    command_entry<content_installed>("content_installed", kAsync),
    command_entry<content_versions>("content_versions", kAsync),
    command_entry<content_worlds>("content_worlds", kAsync),
    command_entry<copy_profile>("copy_profile", kAsync),
    command_entry<create_configured_profile>("create_configured_profile", kAsync),
    command_entry<create_profile>("create_profile", kAsync),
    command_entry<create_wizard_profile>("create_wizard_profile", kAsync),
    command_entry<curseforge_categories>("curseforge_categories", kAsync),
    command_entry<curseforge_clear_key>("curseforge_clear_key", kAsync),
    command_entry<curseforge_content_install>("curseforge_content_install", kAsync),
    command_entry<curseforge_files>("curseforge_files", kAsync),
    command_entry<curseforge_install>("curseforge_install", kAsync),
    command_entry<curseforge_key_status>("curseforge_key_status", kAsync),
    command_entry<curseforge_plan>("curseforge_plan", kAsync),
    command_entry<curseforge_project>("curseforge_project", kAsync),
    command_entry<curseforge_search>("curseforge_search", kAsync),
    command_entry<curseforge_set_key>("curseforge_set_key", kAsync),
    command_entry<get_news>("get_news", kAsync),
    command_entry<get_state>("get_state", kAsync),
    command_entry<install_java>("install_java", kAsync),
    command_entry<install_profile>("install_profile", kAsync),
    command_entry<install_version>("install_version", kAsync),
    command_entry<is_installed>("is_installed", kAsync),
    command_entry<join_server>("join_server", kAsync),
    command_entry<launch_game>("launch_game", kAsync),
    command_entry<launch_quick>("launch_quick", kAsync),
    command_entry<list_accounts>("list_accounts", kAsync),
    command_entry<list_installed_versions>("list_installed_versions", kAsync),
    command_entry<list_loader_versions>("list_loader_versions", kAsync),
    command_entry<list_profiles>("list_profiles", kAsync),
    command_entry<list_version_catalog>("list_version_catalog", kAsync),
    command_entry<list_versions>("list_versions", kAsync),
    command_entry<microsoft_login>("microsoft_login", kAsync),
    command_entry<mods_check_updates>("mods_check_updates", kAsync),
    command_entry<mods_create_fabric_profile>("mods_create_fabric_profile", kAsync),
    command_entry<mods_fetch_image>("mods_fetch_image", kAsync),
    command_entry<mods_install>("mods_install", kAsync),
    command_entry<mods_list>("mods_list", kAsync),
    command_entry<mods_plan>("mods_plan", kAsync),
    command_entry<mods_project>("mods_project", kAsync),
    command_entry<mods_removal_plan>("mods_removal_plan", kAsync),
    command_entry<mods_remove>("mods_remove", kAsync),
    command_entry<mods_search>("mods_search", kAsync),
    command_entry<mods_set_enabled>("mods_set_enabled", kAsync),
    command_entry<mods_versions>("mods_versions", kAsync),
    command_entry<open_external>("open_external", kAsync),
    command_entry<open_folder>("open_folder", kAsync),
    command_entry<player_skin>("player_skin", kAsync),
    command_entry<preview_performance_pack>("preview_performance_pack", kAsync),
    command_entry<profile_action>("profile_action", kAsync),
    command_entry<profile_statuses>("profile_statuses", kAsync),
    command_entry<read_appearance>("read_appearance", kAsync),
    command_entry<read_settings>("read_settings", kAsync),
    command_entry<recover_profiles>("recover_profiles", kAsync),
    command_entry<remove_account>("remove_account", kAsync),
    command_entry<remove_profile>("remove_profile", kAsync),
    command_entry<remove_version>("remove_version", kAsync),
    command_entry<rename_profile>("rename_profile", kAsync),
    command_entry<restore_profile>("restore_profile", kAsync),
    command_entry<save_appearance>("save_appearance", kAsync),
    command_entry<save_settings>("save_settings", kAsync),
    command_entry<select_account>("select_account", kAsync),
    command_entry<select_profile>("select_profile", kAsync),
    command_entry<select_quick>("select_quick", kAsync),
    command_entry<select_version>("select_version", kAsync),
    command_entry<server_favorite>("server_favorite", kAsync),
    command_entry<server_open_link>("server_open_link", kAsync),
    command_entry<server_ping>("server_ping", kAsync),
    command_entry<server_rate>("server_rate", kAsync),
    command_entry<server_vote>("server_vote", kAsync),
    command_entry<servers_list>("servers_list", kAsync),
    command_entry<servers_votes>("servers_votes", kAsync),
    command_entry<set_profile_loader>("set_profile_loader", kAsync),
    command_entry<spotify_control>("spotify_control", kAsync),
    command_entry<spotify_login>("spotify_login", kAsync),
    command_entry<spotify_logout>("spotify_logout", kAsync),
    command_entry<spotify_now_playing>("spotify_now_playing", kAsync),
    command_entry<spotify_status>("spotify_status", kAsync),
    command_entry<storage_usage>("storage_usage", kAsync),
    command_entry<system_memory>("system_memory", kSync),
    command_entry<zclient_install>("zclient_install", kAsync),
    command_entry<zclient_performance>("zclient_performance", kAsync),
    command_entry<zclient_performance_hide>("zclient_performance_hide", kAsync),
    command_entry<zclient_performance_notice>("zclient_performance_notice", kAsync),
    command_entry<zclient_play>("zclient_play", kAsync),
    command_entry<zclient_select_version>("zclient_select_version", kAsync),
    command_entry<zclient_versions>("zclient_versions", kAsync),
}};

// The order is by bytes, not by words: server_vote stands before servers_list because '_' sorts
// below 's', and mods_removal_plan before mods_remove because 'a' sorts below 'e'.
constexpr bool names_are_sorted_and_sized() {
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    const std::size_t size = kCommands[i].name.size();
    // find_command turns away lengths outside these bounds before it looks, so a name beyond them
    // could not be found. The upper bound also keeps the lengths within LengthIndex::start.
    if (size < kShortestCommandName || size > kLongestCommandName) return false;
    // The comparison is strict, so a name entered twice fails as well as one out of place.
    if (i > 0 && !(kCommands[i - 1].name < kCommands[i].name)) return false;
  }
  return true;
}
// This also catches a kCommandCount larger than the list: the entries left over have empty names,
// which cannot follow the last real one. A count that is too small already fails at the array's
// initializer.
static_assert(names_are_sorted_and_sized());

// A synchronous command runs on the window's own thread and must answer without waiting, so its
// handler is never a task; and it touches no disk, network or keyring, so there is only one.
constexpr bool synchronous_commands_are_plain() {
  std::size_t synchronous = 0;
  for (const CommandEntry& entry : kCommands) {
    if (entry.mode != CommandMode::Sync) continue;
    ++synchronous;
    // plain is true for a handler that returns its CommandReply directly. A handler that returns a
    // task would be started on the runtime even when marked Sync, so the mode would not hold for
    // it.
    if (!entry.plain) return false;
  }
  // system_memory is that one entry. Marking another command kSync stops the build until this
  // number is changed too.
  return synchronous == 1;
}
static_assert(synchronous_commands_are_plain());

// The entries ordered by name length, and where each length's run of entries starts, so a
// lookup compares only names of the length asked for.
struct LengthIndex {
  // Positions in kCommands, kept as single bytes: both these and the counts in start must fit in
  // 255, which bounds how far the table can grow with this type.
  std::array<std::uint8_t, kCommandCount> order{};
  // The run for a length goes from start[length] up to, but not including, start[length + 1]. The
  // two extra slots are for length 0 and for the end of the longest names' run.
  std::array<std::uint8_t, kLongestCommandName + 2> start{};
};

// Works in two steps: sort the positions by name length, then walk them once to note where each
// length begins. The walk relies on the sort.
constexpr LengthIndex index_by_length() {
  LengthIndex index;
  for (std::size_t i = 0; i < kCommandCount; ++i) index.order[i] = static_cast<std::uint8_t>(i);
  // The sort need not keep names of equal length in their table order, since a lookup goes through
  // the whole run.
  std::ranges::sort(index.order, {}, [](std::uint8_t i) { return kCommands[i].name.size(); });
  // Not reset between lengths: the positions are sorted, so the walk only moves forward.
  std::size_t at = 0;
  for (std::size_t length = 0; length <= kLongestCommandName + 1; ++length) {
    while (at < kCommandCount && kCommands[index.order[at]].name.size() < length) ++at;
    // This is the number of names shorter than length. get_news is the only name of 8 characters,
    // and get_state, mods_list and mods_plan are those of 9, so start[8] is 0, start[9] is 1 and
    // start[10] is 4. A length that no name has gets the same start as the next one, an empty run.
    index.start[length] = static_cast<std::uint8_t>(at);
  }
  return index;
}

constexpr LengthIndex kByLength = index_by_length();

}  // namespace

// Gives the entry whose name matches byte for byte, case included, or null for an unknown name.
// The entry lies in the constant table, so the pointer stays valid and the caller owns nothing.
const CommandEntry* find_command(std::string_view name) {
  // Must come before the loop, which uses the length as an index into start: a longer name would
  // read past its end.
  if (name.size() < kShortestCommandName || name.size() > kLongestCommandName) return nullptr;
  // For get_state, 9 characters long, this visits places 1 to 3 of the order and compares three
  // names at most.
  for (std::size_t i = kByLength.start[name.size()]; i < kByLength.start[name.size() + 1]; ++i) {
    const CommandEntry& entry = kCommands[kByLength.order[i]];
    // Both names have name.size() bytes here, as the run holds that length alone, so the
    // comparison stays within both and needs no terminator.
    if (std::memcmp(entry.name.data(), name.data(), name.size()) == 0) return &entry;
  }
  return nullptr;
}

// A view of the table itself, in name order, with nothing copied.
std::span<const CommandEntry> command_table() { return kCommands; }

}  // namespace zenvar
