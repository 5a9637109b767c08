#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zenvar::platform {

// The running system as the game's version files describe systems.
struct SystemInfo {
  std::string os_name;                  // "linux"
  std::vector<std::string> arch_names;  // every name the machine's architecture goes by
  std::string kernel_release;           // e.g. "6.1.0-13-amd64"; empty when the system does not tell
};

// The names of a machine architecture as uname gives it: the name itself, then the other name
// that version files and Java use for it ("x86_64" is also "amd64", "aarch64" also "arm64").
std::vector<std::string> architecture_names(std::string_view machine);

// The system this program runs on (asks the kernel on every call).
SystemInfo system_info();

}  // namespace zenvar::platform
