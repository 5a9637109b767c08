/*
 * Checks how declared permissions become the set of operations a window may call. The command list
 * feeds a manifest of allow and deny entries, and resolving a choice of those entries yields a set
 * that is asked about an operation, a window name and whether the content is local. The launcher's
 * real lists are checked by exact counts, so adding or removing a command means changing the
 * numbers here. A small hand-made manifest then checks how denies and unknown names are treated.
 */
#include "window/permissions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace zenvar {
namespace {

TEST(Permissions, ManifestDeclaresAllowAndDenyForEveryCommandAndTheBundle) {
  const auto commands = launcher_commands();
  ASSERT_EQ(commands.size(), 92u);
  // A set drops repeats, so an equal count shows that the 92 names are distinct.
  EXPECT_EQ(std::set<std::string_view>(commands.begin(), commands.end()).size(), 92u);
  EXPECT_EQ(commands.front(), "get_state");
  EXPECT_EQ(commands.back(), "spotify_control");

  const std::vector<Permission> manifest = launcher_permission_manifest();
  // Two entries for each of the 92 commands and one for the bundle make 185.
  ASSERT_EQ(manifest.size(), 185u);
  const auto find = [&](std::string_view identifier) {
    return std::ranges::find(manifest, identifier, &Permission::identifier);
  };
  // Identifiers are written with hyphens while the command inside keeps its underscores:
  // allow-zclient-select-version grants zclient_select_version.
  const auto allow = find("allow-zclient-select-version");
  ASSERT_NE(allow, manifest.end());
  EXPECT_EQ(allow->allows, std::vector<std::string>{"zclient_select_version"});
  EXPECT_TRUE(allow->denies.empty());
  const auto deny = find("deny-system-memory");
  ASSERT_NE(deny, manifest.end());
  EXPECT_TRUE(deny->allows.empty());
  EXPECT_EQ(deny->denies, std::vector<std::string>{"system_memory"});
  const auto core = find("allow-launcher-core");
  ASSERT_NE(core, manifest.end());
  // The bundle must list the commands in the same order as launcher_commands, since equal compares
  // them pair by pair.
  EXPECT_TRUE(std::ranges::equal(core->allows, commands));
}

TEST(Permissions, TheMainWindowGetsTheCommandsAndTenWindowLayerOperations) {
  auto resolved = resolve_launcher_permissions();
  ASSERT_TRUE(resolved) << resolved.error().text();
  // The 92 commands and the ten window-layer operations below make 102.
  EXPECT_EQ(resolved->operations().size(), 102u);
  for (std::string_view command : launcher_commands()) {
    EXPECT_TRUE(resolved->allows(command, "main", true)) << command;
  }
  for (std::string_view operation : {"listen", "unlisten", "close", "is_fullscreen", "minimize", "set_focus",
                                     "set_fullscreen", "start_dragging", "toggle_maximize", "unminimize"}) {
    EXPECT_TRUE(resolved->allows(operation, "main", true)) << operation;
  }
  // Not granted: the other window-layer operations, emitting events, near misses of a command.
  for (std::string_view operation : {"set_title", "inner_size", "set_size", "create", "emit", "get_statee", "Get_state",
                                     "get_state ", "get_stat", ""}) {
    // Names are matched whole and by case, so one letter more or less, a capital or a trailing
    // space is enough for a refusal.
    EXPECT_FALSE(resolved->allows(operation, "main", true)) << operation;
  }
  // Only for the window "main", and only for its own local content.
  EXPECT_FALSE(resolved->allows("get_state", "second", true));
  EXPECT_FALSE(resolved->allows("get_state", "main", false));

  // A test executable's own commands are granted only when start-up names them.
  EXPECT_FALSE(resolved->allows("test_hold_answer", "main", true));
  const std::string_view test_hook_commands[] = {"test_hold_answer"};
  auto with_test_hooks = resolve_launcher_permissions(test_hook_commands);
  ASSERT_TRUE(with_test_hooks) << with_test_hooks.error().text();
  // One more than the 102 above: the named test command is added and replaces nothing.
  EXPECT_EQ(with_test_hooks->operations().size(), 103u);
  EXPECT_TRUE(with_test_hooks->allows("test_hold_answer", "main", true));
  EXPECT_TRUE(with_test_hooks->allows("get_state", "main", true));
}

TEST(Permissions, DeniesWinAndUnknownPermissionsFail) {
  const std::vector<Permission> declared = {
      {.identifier = "allow-both", .allows = {"a", "b"}},
      {.identifier = "deny-b", .denies = {"b"}},
  };
  // allow-both grants a and b, then deny-b takes b away, which leaves a alone.
  auto resolved = PermissionSet::resolve(declared, {.window = "main", .permissions = {"allow-both", "deny-b"}});
  ASSERT_TRUE(resolved);
  EXPECT_EQ(std::vector<std::string>(resolved->operations().begin(), resolved->operations().end()),
            std::vector<std::string>{"a"});
  // One undeclared identifier fails the whole resolution instead of being skipped, so a misspelt
  // permission cannot go unnoticed.
  auto unknown = PermissionSet::resolve(declared, {.window = "main", .permissions = {"allow-c"}});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().text(), "Bilinmeyen izin: allow-c");
}

TEST(Permissions, RefusalText) {
  EXPECT_EQ(not_allowed_text("set_title"), "Command set_title not allowed by ACL");
  // An empty name is put in as it is, which leaves two spaces in a row.
  EXPECT_EQ(not_allowed_text(""), "Command  not allowed by ACL");
}

}  // namespace
}  // namespace zenvar
