/*
 * Moves bytes between two descriptors that the caller opened and still has to close.
 */
#include "profiles/file_copy.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "foundation/cancel.h"
#include "foundation/files.h"

namespace zenvar {

Status copy_content(OpenFile from, OpenFile to, std::span<char> buffer, const std::atomic<bool>* cancel) {
  for (;;) {
    if (cancel != nullptr && cancel->load()) return std::unexpected(cancelled_error());
    const ssize_t got = ::read(from.fd, buffer.data(), buffer.size());
    if (got < 0) {
      // A signal interrupted the read before any byte arrived, so nothing is lost by trying again.
      if (errno == EINTR) continue;
      return std::unexpected(file_error(errno, from.path));
    }
    // End of file; an empty buffer would also end here, with nothing copied.
    if (got == 0) return {};
    // A read may fill only part of the buffer, so just its first `got` bytes are written.
    if (auto written = write_all(to.fd, std::string_view(buffer.data(), static_cast<std::size_t>(got)), to.path);
        !written) {
      return written;
    }
  }
}

}  // namespace zenvar
