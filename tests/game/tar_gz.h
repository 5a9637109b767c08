#pragma once

#include <string>
#include <vector>

namespace zenvar::testing {

// One entry of a tar archive made for a test: a file, a folder or a link.
struct TarEntry {
  enum class Kind { File, Folder, Symlink, Hardlink };

  std::string name;
  Kind kind = Kind::File;
  std::string content;  // a file's bytes, or a link's target
  int mode = 0644;
};

// A gzip-compressed tar archive (pax format, built with libarchive) holding the entries in the
// order given, written exactly as named (nothing is checked, so unsafe entries can be made).
// Throws std::runtime_error with libarchive's text when a step fails.
std::string tar_gz(const std::vector<TarEntry>& entries);

}  // namespace zenvar::testing
