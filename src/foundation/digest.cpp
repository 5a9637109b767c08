/*
 * Hashes bytes through libcrypto's EVP interface and gives the result as hexadecimal text. A
 * Digest owns one context, which update() feeds and finish() drains and sets up again; hex_digest
 * and file_digest each drive a local Digest from first byte to last. A libcrypto failure aborts
 * the program, while a failure to open or read a file comes back as an error.
 */
#include "foundation/digest.h"

#include <fcntl.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/files.h"

namespace zenvar {
namespace {

constexpr std::size_t kDigestBlockSize = 64 * 1024;

const EVP_MD* message_digest(DigestAlgorithm algorithm) {
  switch (algorithm) {
    case DigestAlgorithm::Sha1:
      return EVP_sha1();
    case DigestAlgorithm::Sha256:
      return EVP_sha256();
    case DigestAlgorithm::Sha512:
      return EVP_sha512();
  }
  // Reached only by a value outside the enumerators, which then hashes as SHA-256.
  return EVP_sha256();
}

// libcrypto's built-in digests fail only when memory runs out or the library itself is broken;
// neither leaves anything sensible to report, so the program stops as on any failed allocation.
void require(bool ok) {
  if (!ok) {
    std::fputs("libcrypto digest failure\n", stderr);
    std::abort();
  }
}

}  // namespace

struct Digest::Context {
  // Kept because finish() needs it to initialise the handle again.
  const EVP_MD* algorithm;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> handle{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
};

Digest::Digest(DigestAlgorithm algorithm) : context_(std::make_unique<Context>(message_digest(algorithm))) {
  require(context_->handle != nullptr);
  require(EVP_DigestInit_ex(context_->handle.get(), context_->algorithm, nullptr) == 1);
}

// Defaulted here because destroying or assigning the unique_ptr needs Context to be complete, and
// the header only declares it.
Digest::~Digest() = default;
Digest::Digest(Digest&&) noexcept = default;
Digest& Digest::operator=(Digest&&) noexcept = default;

void Digest::update(std::string_view bytes) {
  if (bytes.empty()) return;
  require(EVP_DigestUpdate(context_->handle.get(), bytes.data(), bytes.size()) == 1);
}

std::string Digest::finish() {
  unsigned char value[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  require(EVP_DigestFinal_ex(context_->handle.get(), value, &length) == 1);
  // A finalised context takes no more updates until it is initialised again.
  require(EVP_DigestInit_ex(context_->handle.get(), context_->algorithm, nullptr) == 1);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(static_cast<std::size_t>(length) * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // The byte 0xA7 gives 'a' from its upper four bits, then '7' from the lower four.
    text.push_back(kHex[value[i] >> 4]);
    text.push_back(kHex[value[i] & 0x0f]);
  }
  return text;
}

std::string hex_digest(DigestAlgorithm algorithm, std::string_view bytes) {
  Digest digest(algorithm);
  digest.update(bytes);
  return digest.finish();
}

Result<std::string> file_digest(const std::filesystem::path& path, DigestAlgorithm algorithm) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(file_error(errno, path));
  Digest digest(algorithm);
  std::vector<char> block(kDigestBlockSize);
  int read_error = 0;
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      // Saved at once, since close() below may overwrite errno.
      read_error = errno;
      break;
    }
    if (got == 0) break;
    // A read may fill only part of the block, so just the bytes it returned are hashed.
    digest.update(std::string_view(block.data(), static_cast<std::size_t>(got)));
  }
  ::close(fd);
  if (read_error != 0) return std::unexpected(file_error(read_error, path));
  return digest.finish();
}

}  // namespace zenvar
