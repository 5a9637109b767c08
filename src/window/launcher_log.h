#pragma once

// The launcher's own log in the data folder: what happened to the window that the player may
// never see on the page (its page crashed, for one), one dated line each, for support.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace zenvar {

inline constexpr std::string_view kLauncherLogName = "zenvarlauncher.log";
// A log over this size moves aside to "<name>.1" (replacing an older one) before a line is added.
inline constexpr std::uintmax_t kLauncherLogLimit = std::uintmax_t{1} << 20;

// Appends "<UTC time> <line>" to the log; the line is written to standard error as well, and a
// log that cannot be written costs nothing else.
void append_launcher_log(const std::filesystem::path& log_file, std::string_view line);

}  // namespace zenvar
