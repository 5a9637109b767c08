// Unpacking a Java runtime archive (.tar.gz): the bytes are written as an archive and unpacked
// into a fresh folder; nothing may land outside it, and no link may lead out of it.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_files.h"
#include "game/java_install.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path archive = zenvar::fuzzing::work_folder("tar") / "runtime.tar.gz";
  const fs::path staging = zenvar::fuzzing::work_folder("tar") / "staging";
  zenvar::fuzzing::write_input(archive, data, size);
  const std::atomic<bool> never_cancelled{false};
  static_cast<void>(zenvar::unpack_runtime_archive(archive, staging, never_cancelled));
  for (const auto& entry : fs::directory_iterator(zenvar::fuzzing::work_folder("tar"))) {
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
