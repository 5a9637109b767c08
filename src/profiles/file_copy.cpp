#include "profiles/file_copy.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "foundation/http_client.h"

namespace zenvar {

Status copy_content(int from, int to, std::span<char> buffer, const std::atomic<bool>* cancel) {
  for (;;) {
    if (cancel != nullptr && cancel->load()) return fail(std::string(kCancelledMessage));
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(Error::from_errno(errno));
    }
    if (got == 0) return {};
    std::span<const char> rest = buffer.first(static_cast<std::size_t>(got));
    while (!rest.empty()) {
      const ssize_t written = ::write(to, rest.data(), rest.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(Error::from_errno(errno));
      }
      rest = rest.subspan(static_cast<std::size_t>(written));
    }
  }
}

}  // namespace zenvar
