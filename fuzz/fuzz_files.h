#pragma once

// The files of the fuzz targets that read from the disk: one working folder per process, and the
// fuzzer's bytes written as the file under test.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace zenvar::fuzzing {

// <temporary folder>/zenvar-fuzz-<name>-<process id>, made on first use and removed with
// everything in it when the process ends.
inline const std::filesystem::path& work_folder(std::string_view name) {
  struct Folder {
    std::filesystem::path path;
    explicit Folder(std::string_view name)
        : path(std::filesystem::temp_directory_path() /
               ("zenvar-fuzz-" + std::string(name) + "-" + std::to_string(::getpid()))) {
      std::filesystem::create_directories(path);
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder(name);
  return folder.path;
}

inline void write_input(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace zenvar::fuzzing
