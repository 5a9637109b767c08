#include "platform/opener.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <utility>

#include "platform/process.h"

namespace zenvar::platform {

Opener system_opener() { return program_opener("/usr/bin/xdg-open"); }

Opener program_opener(std::filesystem::path program) {
  return [program = std::move(program)](const std::string& target) -> Status {
    // The desktop has no opener installed (xdg-utils is missing): said plainly, with what to install.
    struct stat info {};
    if (::stat(program.c_str(), &info) != 0 && errno == ENOENT) return fail(std::string(kOpenerMissingText));
    const std::array<std::string, 1> arguments{target};
    if (auto started = spawn_detached(program, arguments); !started) return std::unexpected(started.error());
    return {};
  };
}

}  // namespace zenvar::platform
