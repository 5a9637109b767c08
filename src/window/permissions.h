#pragma once

// Which operations the page may call: the program's commands and the few event and window
// operations of the window layer, granted to the window "main" for its own local content only.
// Declared as data (permissions bundled into a capability) and resolved once, at start-up, into
// a fixed allow-list.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"

namespace zenvar {

inline constexpr std::string_view kMainWindowLabel = "main";

// The program's 92 commands, in the order in which "allow-launcher-core" lists them.
std::span<const std::string_view> launcher_commands();

// The window layer's own event and window operations that the window is granted: listen,
// unlisten, close, is_fullscreen, minimize, set_focus, set_fullscreen, start_dragging,
// toggle_maximize, unminimize.
std::span<const std::string_view> window_layer_operations();

struct Permission {
  std::string identifier;
  std::vector<std::string> allows;
  std::vector<std::string> denies;
};

// The launcher's own 185 permissions: "allow-<command>" and "deny-<command>" for every command
// (in kebab case), and "allow-launcher-core", which allows all of them.
std::vector<Permission> launcher_permission_manifest();

// The window layer's permissions: one "allow-" permission for each of its operations above.
std::vector<Permission> window_layer_permissions();

struct Capability {
  std::string window;
  std::vector<std::string> permissions;  // granted, by identifier
};

// The one capability of the launcher: the window "main" gets "allow-launcher-core", listening
// to and unlistening from events, and the eight window operations of its title bar.
Capability main_window_capability();

class PermissionSet {
 public:
  // Expands every granted permission into the operations it allows, less those that any
  // granted permission denies. Fails when the capability names a permission nobody declares.
  static Result<PermissionSet> resolve(const std::vector<Permission>& declared, const Capability& capability);

  // Allowed when the set holds the operation for that window and the calling page is the
  // window's own local content.
  bool allows(std::string_view operation, std::string_view window, bool local_content) const;

  std::span<const std::string> operations() const { return operations_; }  // sorted

 private:
  std::string window_;
  std::vector<std::string> operations_;
};

// The launcher's resolved set: its manifest and the window layer's permissions through the
// main window's capability. A test executable's own commands (test_hook_commands.h) are declared
// and granted beside them, each by its "allow-" permission.
Result<PermissionSet> resolve_launcher_permissions(std::span<const std::string_view> test_hook_commands = {});

// The refusal of an operation outside the set: "Command <name> not allowed by ACL", the name cut
// to its first kShownNameCharacters characters.
std::string not_allowed_text(std::string_view operation);

}  // namespace zenvar
