#pragma once

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <string_view>

namespace zenvar::platform {

// A test executable's duration from the environment variable `name` (whole milliseconds, 0 or
// more), or `otherwise` when it is unset or not such a number.
inline std::chrono::milliseconds milliseconds_from_environment(const char* name, std::chrono::milliseconds otherwise) {
  const char* set = std::getenv(name);
  if (set == nullptr) return otherwise;
  const std::string_view text(set);
  long long milliseconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), milliseconds);
  if (error != std::errc() || end != text.data() + text.size() || milliseconds < 0) return otherwise;
  return std::chrono::milliseconds(milliseconds);
}

}  // namespace zenvar::platform
