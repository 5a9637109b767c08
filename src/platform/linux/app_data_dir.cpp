/*
 * Picks the user's data folder from the environment, trying APPDATA, then XDG_DATA_HOME, then
 * HOME.
 */
#include "platform/app_data_dir.h"

#include <cstdlib>

namespace zenvar::platform {

std::optional<std::filesystem::path> roaming_app_data_dir() {
  if (const char* appdata = std::getenv("APPDATA")) return std::filesystem::path(appdata);
  // A relative XDG_DATA_HOME is passed over, so HOME decides instead.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    return std::filesystem::path(xdg);
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    return std::filesystem::path(home) / ".local" / "share";
  }
  return std::nullopt;
}

}  // namespace zenvar::platform
