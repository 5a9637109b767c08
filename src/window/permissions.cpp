/*
 * Turns two constant tables of names into permissions, bundles the granted ones into a capability
 * and resolves both into one sorted list of operations. resolve_launcher_permissions runs the
 * whole chain: it joins the declarations, adds the test commands and hands everything to
 * PermissionSet::resolve. Later checks only search the finished set, so a name found neither in
 * the tables nor among the test commands is refused.
 */
#include "window/permissions.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>

#include "commands/call_bounds.h"

namespace zenvar {
namespace {

// The order here carries over into the manifest and the core permission. The count must change
// with the list: one too high would leave an empty name at the end, and with it a permission
// called "allow-".
constexpr std::array<std::string_view, 92> kLauncherCommands{
    "get_state",
    "zclient_performance",
    "zclient_performance_notice",
    "zclient_performance_hide",
    "read_appearance",
    "save_appearance",
    "mods_search",
    "mods_fetch_image",
    "mods_project",
    "mods_versions",
    "mods_plan",
    "mods_install",
    "mods_list",
    "mods_removal_plan",
    "mods_remove",
    "mods_set_enabled",
    "mods_check_updates",
    "mods_create_fabric_profile",
    "list_versions",
    "list_loader_versions",
    "set_profile_loader",
    "preview_performance_pack",
    "create_configured_profile",
    "list_version_catalog",
    "list_profiles",
    "create_profile",
    "create_wizard_profile",
    "rename_profile",
    "copy_profile",
    "install_profile",
    "install_version",
    "list_installed_versions",
    "is_installed",
    "remove_version",
    "launch_quick",
    "select_quick",
    "profile_statuses",
    "profile_action",
    "remove_profile",
    "select_profile",
    "select_version",
    "list_accounts",
    "add_local_account",
    "microsoft_login",
    "remove_account",
    "select_account",
    "read_settings",
    "save_settings",
    "get_news",
    "check_java",
    "install_java",
    "launch_game",
    "zclient_play",
    "zclient_install",
    "zclient_versions",
    "zclient_select_version",
    "player_skin",
    "cancel_operation",
    "backup_profile",
    "restore_profile",
    "recover_profiles",
    "open_folder",
    "open_external",
    "storage_usage",
    "system_memory",
    "servers_list",
    "server_ping",
    "join_server",
    "server_open_link",
    "servers_votes",
    "server_vote",
    "server_rate",
    "server_favorite",
    "content_versions",
    "content_worlds",
    "content_installed",
    "content_install",
    "curseforge_key_status",
    "curseforge_set_key",
    "curseforge_clear_key",
    "curseforge_search",
    "curseforge_categories",
    "curseforge_project",
    "curseforge_files",
    "curseforge_plan",
    "curseforge_install",
    "curseforge_content_install",
    "spotify_status",
    "spotify_login",
    "spotify_logout",
    "spotify_now_playing",
    "spotify_control",
};

// The window layer's event and window operations that the page needs.
constexpr std::array<std::string_view, 10> kWindowLayerOperations{
    "listen",   "unlisten", "close",       "is_fullscreen",  "minimize",
    "set_focus", "set_fullscreen", "start_dragging", "toggle_maximize", "unminimize",
};

// Only identifiers take this form, while operations keep their underscores: "mods_set_enabled" is
// allowed by "allow-mods-set-enabled".
std::string kebab(std::string_view name) {
  std::string text(name);
  std::ranges::replace(text, '_', '-');
  return text;
}

}  // namespace

std::span<const std::string_view> launcher_commands() { return kLauncherCommands; }

std::span<const std::string_view> window_layer_operations() { return kWindowLayerOperations; }

// Each command yields an allow and a deny permission and joins the core list, so 92 commands give
// 2 × 92 + 1 = 185 entries. The deny permissions are only declared here; one takes effect when a
// capability names it, which main_window_capability does not.
std::vector<Permission> launcher_permission_manifest() {
  std::vector<Permission> manifest;
  Permission core{.identifier = "allow-launcher-core"};
  for (std::string_view command : kLauncherCommands) {
    manifest.push_back({.identifier = "allow-" + kebab(command), .allows = {std::string(command)}});
    manifest.push_back({.identifier = "deny-" + kebab(command), .denies = {std::string(command)}});
    core.allows.emplace_back(command);
  }
  manifest.push_back(std::move(core));
  return manifest;
}

std::vector<Permission> window_layer_permissions() {
  std::vector<Permission> permissions;
  for (std::string_view operation : kWindowLayerOperations) {
    permissions.push_back({.identifier = "allow-" + kebab(operation), .allows = {std::string(operation)}});
  }
  return permissions;
}

Capability main_window_capability() {
  Capability capability{.window = std::string(kMainWindowLabel), .permissions = {"allow-launcher-core"}};
  // Uses the same table and the same kebab form as window_layer_permissions, so each identifier
  // granted here has its declaration; a mismatch would make resolve fail.
  for (std::string_view operation : kWindowLayerOperations) capability.permissions.push_back("allow-" + kebab(operation));
  return capability;
}

// Gathers the allows and denies of every granted permission first and subtracts afterwards, so a
// denial wins wherever it stands in the capability. Granting "allow-launcher-core" together with
// "deny-launch-game" would leave the other 91 commands.
Result<PermissionSet> PermissionSet::resolve(const std::vector<Permission>& declared, const Capability& capability) {
  std::vector<std::string> allowed;
  std::vector<std::string> denied;
  for (const std::string& identifier : capability.permissions) {
    const auto found = std::ranges::find(declared, identifier, &Permission::identifier);
    // One unknown identifier fails the whole resolution instead of being skipped, so a misspelt
    // grant shows up at once.
    if (found == declared.end()) return fail(fmt::format("Bilinmeyen izin: {}", identifier));
    allowed.insert(allowed.end(), found->allows.begin(), found->allows.end());
    denied.insert(denied.end(), found->denies.begin(), found->denies.end());
  }
  std::erase_if(allowed, [&](const std::string& operation) { return std::ranges::find(denied, operation) != denied.end(); });
  // The order is needed twice: unique only joins equal neighbours, and allows() does a binary
  // search.
  std::ranges::sort(allowed);
  const auto repeated = std::ranges::unique(allowed);
  allowed.erase(repeated.begin(), repeated.end());
  PermissionSet set;
  set.window_ = capability.window;
  set.operations_ = std::move(allowed);
  return set;
}

// All three conditions must hold, with the window label and the operation compared exactly. An
// empty set allows nothing.
bool PermissionSet::allows(std::string_view operation, std::string_view window, bool local_content) const {
  return local_content && window == window_ && std::ranges::binary_search(operations_, operation);
}

Result<PermissionSet> resolve_launcher_permissions(std::span<const std::string_view> test_hook_commands) {
  std::vector<Permission> declared = launcher_permission_manifest();
  std::vector<Permission> window_layer = window_layer_permissions();
  declared.insert(declared.end(), std::make_move_iterator(window_layer.begin()), std::make_move_iterator(window_layer.end()));
  Capability capability = main_window_capability();
  // Each test command needs both steps: without the declaration resolve would fail, and without
  // the grant the command would stay refused. The default empty span adds nothing.
  for (std::string_view command : test_hook_commands) {
    declared.push_back({.identifier = "allow-" + kebab(command), .allows = {std::string(command)}});
    capability.permissions.push_back("allow-" + kebab(command));
  }
  return PermissionSet::resolve(declared, capability);
}

std::string not_allowed_text(std::string_view operation) {
  return "Command " + std::string(shown_command_name(operation)) + " not allowed by ACL";
}

}  // namespace zenvar
