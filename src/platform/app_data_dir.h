#pragma once

#include <filesystem>
#include <optional>

namespace zenvar::platform {

// The user's roaming application-data folder, or none when the system names none.
// Linux: APPDATA when set (even empty), else $XDG_DATA_HOME when it is an absolute path,
// else ~/.local/share when HOME is set.
std::optional<std::filesystem::path> roaming_app_data_dir();

}  // namespace zenvar::platform
