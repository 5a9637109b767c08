#pragma once

#include <filesystem>
#include <string_view>

namespace zenvar {

// What downloads ask of the store of already verified files, so that an unchanged file with a
// known digest is not read again. Game installation provides the store. A store makes the files
// it records durable before it writes its record of them, so a download recorded in a store
// skips its own sync.
class VerifiedFiles {
 public:
  virtual ~VerifiedFiles() = default;
  // True when the file is known to match the digest (letter case aside) and is unchanged.
  virtual bool is_verified(const std::filesystem::path& file, std::string_view expected_digest) const = 0;
  // The caller has just hashed the file and found this digest; remember it.
  virtual void record_verified(const std::filesystem::path& file, std::string_view digest) = 0;
};

}  // namespace zenvar
