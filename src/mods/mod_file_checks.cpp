/*
 * Checks files on the drive before they are relied on: one function turns away links, the other
 * reads a file through and compares its digest with the expected one. The second begins with the
 * first, and neither changes the file.
 */
#include "mods/mod_file_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "foundation/digest.h"
#include "foundation/files.h"
#include "foundation/safe_open.h"
#include "foundation/text.h"
#include "platform/file_links.h"
#include "platforms/modrinth_file_check.h"

namespace zenvar {
namespace {

constexpr std::string_view kHashMismatch = "Mod hash uyuşmazlığı; dosya korundu.";

}  // namespace

Status refuse_links(const std::filesystem::path& path) {
  if (platform::is_link(path)) return fail("Bağlantı dosyası veya klasörü reddedildi.");
  return {};
}

Status verify_mod_hash(const std::filesystem::path& path, const std::optional<std::string>& sha512,
                       const std::optional<std::string>& sha1) {
  if (auto refused = refuse_links(path); !refused) return refused;
  // O_NOFOLLOW closes the gap between the link check and the open.
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (file.get() < 0) return std::unexpected(file_error(errno, path));
  struct stat info {};
  // Asks the open descriptor, not the path, so type and size belong to the very file that is read
  // below.
  if (::fstat(file.get(), &info) != 0) return std::unexpected(file_error(errno, path));
  if (!S_ISREG(info.st_mode)) return fail("Bağlantı dosyası veya klasörü reddedildi.");
  if (static_cast<std::uint64_t>(info.st_size) > kMaxModFileBytes) return fail("Mod boyutu sınırı aşıldı.");
  // Both digests are fed in a single pass, and which one counts is decided after the loop.
  Digest digest512(DigestAlgorithm::Sha512);
  Digest digest1(DigestAlgorithm::Sha1);
  std::array<char, 64 * 1024> buffer{};
  for (;;) {
    const ssize_t read = ::read(file.get(), buffer.data(), buffer.size());
    // A signal interrupted the read before any data came; it is simply tried again.
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return std::unexpected(file_error(errno, path));
    if (read == 0) break;
    const std::string_view piece(buffer.data(), static_cast<std::size_t>(read));
    digest512.update(piece);
    digest1.update(piece);
  }
  // SHA-512 wins when both are given, and SHA-1 is then not consulted. With neither, nothing can
  // be proven and the file is refused. Case is ignored, so "AB12" equals "ab12".
  const bool matches = sha512   ? equals_ignoring_ascii_case(digest512.finish(), *sha512)
                       : sha1   ? equals_ignoring_ascii_case(digest1.finish(), *sha1)
                                : false;
  if (!matches) return fail(std::string(kHashMismatch));
  return {};
}

}  // namespace zenvar
