// Hostile pictures through the shared decode path: the CPU time and the peak memory each one
// costs before it is refused (goal: at most 50 ms and 64 MB each), and for comparison a picture
// of exactly the pixel limit, which decodes. The two GIFs of the fault report and the other
// hostile seeds are read from the picture fuzz target's corpus.

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "community/image_pixels.h"
#include "support/test_images.h"

namespace {

std::string read_seed(const char* name) {
  std::ifstream in(std::filesystem::path(ZENVAR_PICTURE_SEEDS) / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double cpu_milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

long status_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field)) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

// The peak resident memory is reset before each picture, so VmHWM then holds that picture's peak.
void reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace

int main() {
  struct Picture {
    const char* what;
    std::string bytes;
  };
  const std::vector<Picture> pictures{
      {"GIF, 41 bytes: 65,535² frame on a 16² canvas", read_seed("gif-frame-65535-on-16")},
      {"GIF, 271 KB: 20,000² frame on a 64² canvas", read_seed("gif-frame-20000-on-64")},
      {"PNG whose header claims 20,000²", read_seed("png-claiming-20000")},
      {"truncated JPEG", read_seed("jpeg-truncated")},
      {"JPEG of 190 scans", read_seed("jpeg-190-scans")},
      {"WebP with garbage after its header", read_seed("webp-garbage-after-header")},
      {"animated GIF of 10,000 frames", read_seed("gif-10000-frames")},
      {"(for comparison) PNG of exactly 4,096²", zenvar::testing::encode_png(4096, 4096)},
  };
  constexpr int kRuns = 15;
  std::printf("%-48s %10s %12s %s\n", "picture", "CPU ms", "peak MiB", "result");
  for (const Picture& picture : pictures) {
    std::vector<double> times;
    long peak_kib = 0;
    std::string result;
    for (int run = 0; run < kRuns; ++run) {
      reset_peak_memory();
      const long before = status_kib("VmRSS:");
      const double start = cpu_milliseconds();
      const auto decoded = zenvar::decode_image(picture.bytes);
      times.push_back(cpu_milliseconds() - start);
      peak_kib = std::max(peak_kib, status_kib("VmHWM:") - before);
      result = decoded ? "decoded" : decoded.error().text();
    }
    std::ranges::sort(times);
    std::printf("%-48s %10.2f %12.1f %s\n", picture.what, times[kRuns / 2], static_cast<double>(peak_kib) / 1024.0,
                result.c_str());
  }
  return 0;
}
