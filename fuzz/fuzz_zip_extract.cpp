// Unpacking a zip archive (the natives of a launch, the content packs): the bytes are written
// as an archive file and unpacked into a fresh folder, which is then checked to hold nothing
// that reached outside it and removed.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/archive.h"

namespace {

namespace fs = std::filesystem;

// One working folder for the whole run of this process.
const fs::path& work_folder() {
  static const fs::path folder = [] {
    fs::path made = fs::temp_directory_path() / ("zenvar-fuzz-zip-" + std::to_string(::getpid()));
    fs::create_directories(made);
    return made;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path archive = work_folder() / "archive.zip";
  const fs::path target = work_folder() / "target";
  {
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::vector<std::string> skipped{"META-INF/"};
  static_cast<void>(zenvar::extract_archive(archive, target, skipped));
  // Nothing may appear beside the target folder and the archive.
  for (const auto& entry : fs::directory_iterator(work_folder())) {
    const fs::path name = entry.path().filename();
    if (name != "archive.zip" && name != "target") __builtin_trap();
  }
  std::error_code ignored;
  fs::remove_all(target, ignored);
  return 0;
}
