#include <charconv>
#include <cstdlib>
#include <string_view>

#include "platform/termination_watch.h"

namespace zenvar::platform {

std::chrono::milliseconds termination_patience() {
  const char* set = std::getenv("ZENVARLAUNCHER_TEST_TERMINATION_PATIENCE_MS");
  if (set == nullptr) return kTerminationPatience;
  const std::string_view text(set);
  long long milliseconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), milliseconds);
  if (error != std::errc() || end != text.data() + text.size() || milliseconds < 0) return kTerminationPatience;
  return std::chrono::milliseconds(milliseconds);
}

}  // namespace zenvar::platform
