#pragma once

// The application context that start-up builds before anything of the window exists: the
// program's identity, its one window, the interface it carries and the resolved permission set.
// Nothing in it is read at run time or changes afterwards.

#include <span>
#include <string>
#include <string_view>

#include "foundation/error.h"
#include "window/asset_set.h"
#include "window/permissions.h"

namespace zenvar {

struct AppIdentity {
  std::string product_name;  // also the window title and the name in the application info
  std::string identifier;
  std::string version;
};

struct WindowEntry {
  std::string label;
  std::string title;
  int width = 0;  // inner size at creation, logical pixels
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  std::string content;  // the address the window loads
};

struct AppContext {
  AppIdentity identity;
  WindowEntry window;
  const AssetSet* assets = nullptr;
  PermissionSet permissions;
};

// Fails when the set carries no page or the permissions do not resolve. The window is granted a
// test executable's own commands beside the program's (resolve_launcher_permissions).
Result<AppContext> build_app_context(const AssetSet& assets, std::span<const std::string_view> test_hook_commands = {});

// Whether the address is the window's own local content: the embedded interface's origin (and,
// in a development build, the development server's).
bool is_interface_address(std::string_view address);

}  // namespace zenvar
