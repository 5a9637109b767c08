/*
 * Lists the device folder and stops at the first render node that the process may both read and
 * write.
 */
#include "platform/linux/drawing_device.h"

#include <unistd.h>

#include <string_view>
#include <system_error>

namespace zenvar::platform {

bool has_render_node(const std::filesystem::path& device_folder) {
  std::error_code failed;
  // A missing or unreadable folder sets the error code instead of throwing, and the answer is
  // false.
  for (std::filesystem::directory_iterator entry(device_folder, failed), end; !failed && entry != end;
       entry.increment(failed)) {
    const std::string name = entry->path().filename().string();
    if (std::string_view(name).starts_with("renderD") && ::access(entry->path().c_str(), R_OK | W_OK) == 0) return true;
  }
  return false;
}

}  // namespace zenvar::platform
