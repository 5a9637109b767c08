/*
 * Reports the operating system, the kernel release and the names of the machine's architecture, as
 * uname gives them.
 */
#include "platform/system_info.h"

#include <sys/utsname.h>

#include <array>
#include <utility>

namespace zenvar::platform {
namespace {

// Architectures known by two names: uname's, and the one Java's os.arch gives.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kAliases{{
    {"x86_64", "amd64"},
    {"aarch64", "arm64"},
}};

}  // namespace

std::vector<std::string> architecture_names(std::string_view machine) {
  std::vector<std::string> names{std::string(machine)};
  for (const auto& [name, alias] : kAliases) {
    // "aarch64" yields "aarch64" and "arm64"; a name outside the first column, even "arm64"
    // itself, yields just itself.
    if (machine == name) names.emplace_back(alias);
  }
  return names;
}

SystemInfo system_info() {
  SystemInfo info{.os_name = "linux"};
  struct utsname names {};
  // When uname fails, os_name is still set and the other fields keep their initial values.
  if (::uname(&names) == 0) {
    info.arch_names = architecture_names(names.machine);
    info.kernel_release = names.release;
  }
  return info;
}

}  // namespace zenvar::platform
