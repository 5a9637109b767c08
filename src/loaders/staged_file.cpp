/*
 * A staged file's life runs from create(), which opens the descriptor, through any number of
 * write() calls to one commit(). fd_ and temporary_ double as the record of what still has to be
 * undone: -1 and an empty path mean nothing is left. The destructor relies on that alone to choose
 * between cleaning up and doing nothing.
 */
#include "loaders/staged_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "foundation/files.h"
#include "foundation/uuid.h"

namespace zenvar {

Result<StagedFile> StagedFile::create(const std::filesystem::path& target) {
  const std::filesystem::path parent = target.parent_path();
  if (parent.empty()) return fail("Geçersiz yol");
  if (auto created = create_folders(parent); !created) return std::unexpected(created.error());
  std::filesystem::path temporary = target;
  temporary += "." + Uuid::random_v4().to_string() + ".tmp";
  // O_EXCL makes the open fail if the name is already taken, so the descriptor belongs to a file
  // created here.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return std::unexpected(file_error(errno, temporary));
  return StagedFile(target, std::move(temporary), fd);
}

StagedFile::StagedFile(std::filesystem::path target, std::filesystem::path temporary, int fd)
    : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd) {}

// std::exchange leaves the source with an empty path and -1; otherwise its destructor could close
// and unlink what the new object now owns.
StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::exchange(other.temporary_, {})),
      fd_(std::exchange(other.fd_, -1)) {}

StagedFile::~StagedFile() { discard(); }

void StagedFile::discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temporary_.empty()) ::unlink(std::exchange(temporary_, {}).c_str());
}

Status StagedFile::write(std::string_view piece) { return write_all(fd_, piece, temporary_); }

Status StagedFile::commit() {
  if (::fsync(fd_) != 0) return std::unexpected(file_error(errno, temporary_));
  // fd_ becomes -1 before the result is known, so discard() cannot close the same number twice
  // after a failure.
  if (::close(std::exchange(fd_, -1)) != 0) return std::unexpected(file_error(errno, temporary_));
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return std::unexpected(file_error(errno, target_));
  temporary_.clear();
  return {};
}

}  // namespace zenvar
