#pragma once

// A folder whose file system makes no hard links, as a data folder on a FAT32 or exFAT drive has:
// a real file system of that kind mounted over it where this machine can mount one (FAT through
// the kernel's vfat driver, else exFAT through its FUSE driver, on a loop device), in a mount
// namespace of the calling thread's own, which the children it forks share and which ends with
// the process; else the folder as it is, with refusals that the children which change it
// install, so that link() fails there as on such a file system.

#include <sys/types.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/syscall_refusal.h"

namespace zenvar::testing {

class NoHardLinks {
 public:
  // `image` is where the FAT image is made; `refused` is the errno of the refusals used where no
  // FAT file system can be mounted.
  NoHardLinks(const std::filesystem::path& folder, const std::filesystem::path& image, int refused = EPERM);
  ~NoHardLinks();
  NoHardLinks(const NoHardLinks&) = delete;
  NoHardLinks& operator=(const NoHardLinks&) = delete;

  // The refusals of a child that changes the folder: none over a real FAT file system.
  std::vector<SyscallRefusal> refusals() const;
  bool mounted() const { return mounted_; }
  // Which of the two the folder got, for messages.
  const std::string& where() const { return where_; }

 private:
  std::optional<std::string> mount_fat(const std::filesystem::path& image);
  std::optional<std::string> mount_fuse_exfat(const std::filesystem::path& image);

  std::filesystem::path folder_;
  int refused_;
  bool mounted_ = false;
  pid_t fuse_driver_ = -1;
  std::string loop_device_;
  std::string where_;
};

// The refusals of link() with that errno, as a file system without hard links answers.
std::vector<SyscallRefusal> hard_links_refused(int error);

}  // namespace zenvar::testing
