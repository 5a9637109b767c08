/*
 * Checks the command table from two sides: its set of names against the hand-written list below,
 * and its lookup against near misses. The first test walks command_table() once, collecting the
 * names and the synchronous ones, then sends each listed name through find_command(). The second
 * gives find_command() strings that differ from real names by case, length, a blank or a single
 * byte. No dispatcher is built and no command runs.
 */
#include "commands/command_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zenvar {
namespace {

// The names the window's permission set admits, which are exactly the dispatcher's names.
constexpr std::string_view kPermittedNames[] = {
    "get_state", "zclient_performance", "zclient_performance_notice", "zclient_performance_hide",
    "read_appearance", "save_appearance", "mods_search", "mods_fetch_image", "mods_project", "mods_versions",
    "mods_plan", "mods_install", "mods_list", "mods_removal_plan", "mods_remove", "mods_set_enabled",
    "mods_check_updates", "mods_create_fabric_profile", "list_versions", "list_loader_versions",
    "set_profile_loader", "preview_performance_pack", "create_configured_profile", "list_version_catalog",
    "list_profiles", "create_profile", "create_wizard_profile", "rename_profile", "copy_profile", "install_profile",
    "install_version", "list_installed_versions", "is_installed", "remove_version", "launch_quick", "select_quick",
    "profile_statuses", "profile_action", "remove_profile", "select_profile", "select_version", "list_accounts",
    "add_local_account", "microsoft_login", "remove_account", "select_account", "read_settings", "save_settings",
    "get_news", "check_java", "install_java", "launch_game", "zclient_play", "zclient_install", "zclient_versions",
    "zclient_select_version", "player_skin", "cancel_operation", "backup_profile", "restore_profile",
    "recover_profiles", "open_folder", "open_external", "storage_usage", "system_memory", "servers_list",
    "server_ping", "join_server", "server_open_link", "servers_votes", "server_vote", "server_rate",
    "server_favorite", "content_versions", "content_worlds", "content_installed", "content_install",
    "curseforge_key_status", "curseforge_set_key", "curseforge_clear_key", "curseforge_search",
    "curseforge_categories", "curseforge_project", "curseforge_files", "curseforge_plan", "curseforge_install",
    "curseforge_content_install", "spotify_status", "spotify_login", "spotify_logout", "spotify_now_playing",
    "spotify_control"};

TEST(CommandTable, HoldsExactlyThePermittedNamesWithOneSynchronousOne) {
  // A set drops duplicates, so a name listed twice above would go unnoticed in the set comparison;
  // comparing the sizes first catches it.
  ASSERT_EQ(std::size(kPermittedNames), kCommandCount);
  std::set<std::string_view> table;
  std::set<std::string_view> synchronous;
  for (const CommandEntry& entry : command_table()) {
    table.insert(entry.name);
    if (entry.mode == CommandMode::Sync) synchronous.insert(entry.name);
  }
  // Equality works both ways: it fails for a table entry that is not listed above and for a listed
  // name without an entry, so a new command has to be added in both places.
  EXPECT_EQ(table, std::set<std::string_view>(std::begin(kPermittedNames), std::end(kPermittedNames)));
  // Only the memory query answers on the window's thread: every other command may touch the disk,
  // the network or the keyring.
  EXPECT_EQ(synchronous, (std::set<std::string_view>{"system_memory"}));
  // The name of the found entry is compared too, because a lookup that landed on a neighbouring
  // entry would also give a non-null pointer.
  for (std::string_view name : kPermittedNames) {
    const CommandEntry* entry = find_command(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->name, name);
  }
}

TEST(CommandTable, OnlyTheExactNameIsFound) {
  const std::string long_name(10'000, 'a');
  // The length is passed explicitly: built from the pointer alone, the string would end at the NUL
  // and be the valid name "get_state". With it, the string is those nine letters plus one NUL
  // byte.
  const std::string with_nul("get_state\0", 10);
  const std::string_view refused[] = {
      "",
      "g",
      "get_new",                       // 7 bytes: get_news without its last letter
      "Get_state",                     // case
      "GET_STATE",
      "get_state ",                    // trailing blank
      " get_state",
      "get_stat",                      // missing last letter (8 bytes)
      with_nul,
      "mods_create_fabric_profile_",   // 27 bytes
      "mods_create_fabric_profilE",    // 26 bytes, one letter off
      long_name,
  };
  // The message is cut to 40 characters so that a failure on the 10,000-letter name stays
  // readable.
  for (std::string_view name : refused) EXPECT_EQ(find_command(name), nullptr) << name.substr(0, 40);
  EXPECT_NE(find_command("get_news"), nullptr);                    // 8 bytes, the shortest
  EXPECT_NE(find_command("mods_create_fabric_profile"), nullptr);  // 26 bytes
}

}  // namespace
}  // namespace zenvar
