// Unpacking a Java runtime archive (.tar.gz): the bytes are written as an archive and unpacked
// into a fresh folder; nothing may land outside it, and no link may lead out of it.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/java_install.h"

namespace {

namespace fs = std::filesystem;

const fs::path& work_folder() {
  static const fs::path folder = [] {
    fs::path made = fs::temp_directory_path() / ("zenvar-fuzz-tar-" + std::to_string(::getpid()));
    fs::create_directories(made);
    return made;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path archive = work_folder() / "runtime.tar.gz";
  const fs::path staging = work_folder() / "staging";
  {
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  static_cast<void>(zenvar::unpack_runtime_archive(archive, staging));
  for (const auto& entry : fs::directory_iterator(work_folder())) {
    const fs::path name = entry.path().filename();
    if (name != "runtime.tar.gz" && name != "staging") __builtin_trap();
  }
  // A link that was created must stay inside the staging folder.
  std::error_code error;
  const fs::path inside_folder = fs::canonical(staging, error);
  for (auto entry = fs::recursive_directory_iterator(staging, error); !error && entry != fs::end(entry);
       entry.increment(error)) {
    if (!entry->is_symlink()) continue;
    const fs::path resolved = fs::weakly_canonical(entry->path(), error);
    const auto [inside, rest] =
        std::mismatch(inside_folder.begin(), inside_folder.end(), resolved.begin(), resolved.end());
    if (!error && inside != inside_folder.end()) __builtin_trap();
  }
  fs::remove_all(staging, error);
  return 0;
}
