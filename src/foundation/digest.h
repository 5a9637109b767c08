#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/error.h"

namespace zenvar {

enum class DigestAlgorithm { Sha1, Sha256, Sha512 };

// A digest computed while the bytes pass by: feed every piece to update(), then take the
// lower-case hexadecimal text once with finish().
class Digest {
 public:
  explicit Digest(DigestAlgorithm algorithm);
  ~Digest();
  Digest(Digest&&) noexcept;
  Digest& operator=(Digest&&) noexcept;
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;

  void update(std::string_view bytes);
  // Two lower-case hexadecimal characters a byte, most significant half first. The digest then
  // starts again from no bytes.
  std::string finish();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

// The digest of bytes held in memory, as lower-case hexadecimal text.
std::string hex_digest(DigestAlgorithm algorithm, std::string_view bytes);

// The digest of a file's whole content (links followed), read in blocks of 64 KiB, as
// lower-case hexadecimal text; a file that cannot be opened or read gives the system's text.
Result<std::string> file_digest(const std::filesystem::path& path, DigestAlgorithm algorithm);

}  // namespace zenvar
