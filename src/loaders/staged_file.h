#pragma once

// A file written piece by piece under a temporary name beside its target and renamed into place
// only once it is whole: a reader, or a later run after a failure or a cancel, never finds half
// a file at the target. Dropped without commit(), it removes the temporary file.

#include <filesystem>
#include <string_view>

#include "foundation/error.h"

namespace zenvar {

class StagedFile {
 public:
  // Creates the target's missing parent folders and a fresh temporary file
  // "<target name>.<uuid>.tmp" beside it.
  static Result<StagedFile> create(const std::filesystem::path& target);

  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&&) = delete;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile();

  Status write(std::string_view piece);
  // Syncs and closes the temporary file and renames it over the target.
  Status commit();

 private:
  StagedFile(std::filesystem::path target, std::filesystem::path temporary, int fd);
  void discard();

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;
};

}  // namespace zenvar
