#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zenvar {

// Physical memory in whole mebibytes, rounded down.
struct SystemMemory {
  std::uint64_t total_mb = 0;
  std::uint64_t available_mb = 0;

  friend bool operator==(const SystemMemory&, const SystemMemory&) = default;
};

namespace platform {

// Reads MemTotal and MemAvailable from the text of /proc/meminfo (values in kB); none when
// either is missing or unreadable.
std::optional<SystemMemory> parse_meminfo(std::string_view meminfo);

// The machine's physical memory, or none when the system does not tell.
std::optional<SystemMemory> system_memory();

}  // namespace platform
}  // namespace zenvar
