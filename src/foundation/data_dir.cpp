#include "foundation/data_dir.h"

#include <cstdlib>
#include <optional>
#include <system_error>

#include <fmt/format.h>

namespace zenvar {
namespace {

constexpr const char* kDataDirVariables[] = {"ZENVARLAUNCHER_DATA_DIR", "ZLAUNCHER_DATA_DIR"};

// The user's roaming application-data folder, or none when the system names none: APPDATA when
// set (even empty), else $XDG_DATA_HOME when it is an absolute path, else ~/.local/share when
// HOME is set.
std::optional<std::filesystem::path> roaming_app_data_dir() {
  if (const char* appdata = std::getenv("APPDATA")) return std::filesystem::path(appdata);
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    return std::filesystem::path(xdg);
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    return std::filesystem::path(home) / ".local" / "share";
  }
  return std::nullopt;
}

std::filesystem::path chosen_data_dir() {
  for (const char* variable : kDataDirVariables) {
    if (const char* value = std::getenv(variable)) return std::filesystem::path(value);
  }
  constexpr const char* kFolderName = "#ZenvarLauncher";
  if (auto roaming = roaming_app_data_dir()) return *roaming / kFolderName;
  return std::filesystem::path("data") / kFolderName;
}

}  // namespace

std::filesystem::path resolve_data_dir() {
  const std::filesystem::path chosen = chosen_data_dir();
  if (chosen.is_absolute()) return chosen;
  std::error_code error;
  const std::filesystem::path working_folder = std::filesystem::current_path(error);
  // Without a working folder to read, the relative path is all there is.
  if (error) return chosen;
  return chosen.empty() ? working_folder : working_folder / chosen;
}

Status check_data_dir_variables() {
  for (const char* variable : kDataDirVariables) {
    const char* value = std::getenv(variable);
    if (value == nullptr) continue;
    if (*value != '\0') return {};
    return fail(fmt::format("{} ortam değişkeni boş; veri klasörünün yolunu verin ya da değişkeni kaldırın.",
                            variable));
  }
  return {};
}

}  // namespace zenvar
