// Unpacking a zip archive (the natives of a launch, the content packs): the bytes are written
// as an archive file and unpacked into a fresh folder, which is then checked to hold nothing
// that reached outside it and removed.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/archive.h"
#include "fuzz_files.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path archive = zenvar::fuzzing::work_folder("zip") / "archive.zip";
  const fs::path target = zenvar::fuzzing::work_folder("zip") / "target";
  zenvar::fuzzing::write_input(archive, data, size);
  const std::vector<std::string> skipped{"META-INF/"};
  const std::atomic<bool> never_cancelled{false};
  static_cast<void>(zenvar::extract_archive(archive, target, skipped, never_cancelled));
  // Nothing may appear beside the target folder and the archive.
  for (const auto& entry : fs::directory_iterator(zenvar::fuzzing::work_folder("zip"))) {
    const fs::path name = entry.path().filename();
    if (name != "archive.zip" && name != "target") __builtin_trap();
  }
  std::error_code ignored;
  fs::remove_all(target, ignored);
  return 0;
}
