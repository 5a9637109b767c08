#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/error.h"

namespace zenvar::platform {

// Hands one folder path or web address to the desktop, which shows it in the file explorer or
// the default browser. It succeeds once the opening program has started; it does not wait for
// it. Callers take an Opener so that tests can stand in for the desktop.
using Opener = std::function<Status(const std::string& target)>;

// The desktop's own opener. Linux: /usr/bin/xdg-open with the target as its only argument.
Opener system_opener();

inline constexpr std::string_view kOpenerMissingText =
    "Masaüstünün açma aracı (xdg-open) bulunamadı.";

// An opener that starts `program` (an absolute path) with the target as its only argument,
// detached. A missing program gives kOpenerMissingText; any other failure to start it, the
// operating system's text.
Opener program_opener(std::filesystem::path program);

}  // namespace zenvar::platform
