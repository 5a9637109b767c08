/*
 * Reads the kernel's memory figures as one text and turns total and available memory from kB into
 * MiB. system_memory loads the text and parse_meminfo takes both values from it through
 * meminfo_kib. If either is missing or malformed, the whole result is empty rather than half
 * filled.
 */
#include "platform/system_memory.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace zenvar::platform {
namespace {

// The value of a line "<key>: <digits> kB", in kB.
std::optional<std::uint64_t> meminfo_kib(std::string_view meminfo, std::string_view key) {
  std::size_t start = 0;
  while (start < meminfo.size()) {
    std::size_t end = meminfo.find('\n', start);
    if (end == std::string_view::npos) end = meminfo.size();
    std::string_view line = meminfo.substr(start, end - start);
    start = end + 1;
    // The colon must follow the key directly, so a longer name that merely begins with the key is
    // not taken.
    if (!line.starts_with(key) || line.substr(key.size(), 1) != ":") continue;
    line.remove_prefix(key.size() + 1);
    const std::size_t digits = line.find_first_not_of(" \t");
    if (digits == std::string_view::npos) return std::nullopt;
    line.remove_prefix(digits);
    std::uint64_t value = 0;
    const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (error != std::errc()) return std::nullopt;
    // In "MemTotal:   2048 kB" the number stops before " kB", which must be all that is left;
    // another unit or trailing text gives no value.
    if (std::string_view(rest, line.data() + line.size()) != " kB") return std::nullopt;
    return value;
  }
  return std::nullopt;
}

}  // namespace

std::optional<SystemMemory> parse_meminfo(std::string_view meminfo) {
  const auto total = meminfo_kib(meminfo, "MemTotal");
  const auto available = meminfo_kib(meminfo, "MemAvailable");
  if (!total || !available) return std::nullopt;
  // kB here are KiB: 1024 of them make a MiB.
  return SystemMemory{*total >> 10, *available >> 10};
}

std::optional<SystemMemory> system_memory() {
  std::ifstream file("/proc/meminfo");
  if (!file) return std::nullopt;
  // Files under /proc report a size of zero, so the text is read to its end instead of by size.
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  return parse_meminfo(text);
}

}  // namespace zenvar::platform
