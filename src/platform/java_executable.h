#pragma once

#include <span>
#include <string_view>

namespace zenvar::platform {

// File names that a Java executable of this platform may carry, compared without regard
// to ASCII letter case. Linux: "java".
std::span<const std::string_view> java_executable_names();

}  // namespace zenvar::platform
