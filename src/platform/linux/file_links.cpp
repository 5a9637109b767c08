/*
 * Classifies a path with lstat, which describes a link itself, so a symbolic link whose target is
 * gone still counts.
 */
#include "platform/file_links.h"

#include <sys/stat.h>

namespace zenvar::platform {

bool is_link(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  return S_ISLNK(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || S_ISCHR(info.st_mode) ||
         S_ISBLK(info.st_mode);
}

}  // namespace zenvar::platform
