/*
 * Supplies the one file name, plain "java", under which a Java executable goes here; the static
 * array keeps the returned span valid.
 */
#include "platform/java_executable.h"

#include <array>

namespace zenvar::platform {

std::span<const std::string_view> java_executable_names() {
  static constexpr std::array<std::string_view, 1> kNames{"java"};
  return kNames;
}

}  // namespace zenvar::platform
