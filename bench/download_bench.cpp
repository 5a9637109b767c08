// Whole-run comparison of the launcher's verified download and file digests with the standard
// tools: download_verified of a 256 MiB file from a loopback HTTPS server against `curl -o`
// followed by `sha1sum`, and file_digest against `sha1sum` and `sha256sum`. Prints the best of
// several runs of each and their ratios.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <random>
#include <string>

#include "foundation/clients.h"
#include "foundation/digest.h"
#include "foundation/downloads.h"
#include "support/fake_https_server.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;
// 256 shifted left by 20 bits is 268,435,456 bytes, which still fits a 32-bit unsigned value.
constexpr std::size_t kSize = 256u << 20;

// Keeps the smallest time, since other load on the machine can only lengthen a run. The start
// value of 1e9 seconds gives way to the first real measurement.
double best_seconds(const std::function<void()>& run) {
  double best = 1e9;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = Clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

// A command joined with && gives a non-zero status when either half fails, so a failed curl ends
// the bench instead of giving a misleading time.
void shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "command failed: %s\n", command.c_str());
    std::exit(1);
  }
}

}  // namespace

int main() {
  using namespace zenvar;
  testing::TempDir dir;
  std::string content(kSize, '\0');
  // The fixed seed yields the same bytes in every run of the bench.
  std::mt19937_64 random(42);
  // Fills eight bytes at a time. The bound keeps the copy inside the string, and as kSize is a
  // multiple of 8 no tail stays unfilled.
  for (std::size_t i = 0; i + 8 <= content.size(); i += 8) {
    const std::uint64_t word = random();
    std::memcpy(content.data() + i, &word, 8);
  }
  // Must be taken before the content is moved into the server's answer below.
  const std::string sha1 = hex_digest(DigestAlgorithm::Sha1, content);

  testing::FakeHttpsServer server;
  server.on("cdn.modrinth.com", "/big.bin", testing::Answer{.body = testing::Body(std::move(content))});
  testing::ScopedHttpTestHooks hooks(server);
  const Url url = *Url::parse("https://cdn.modrinth.com/big.bin");
  const auto target = dir / "big.bin";

  const double ours = best_seconds([&] {
    // Each run starts without the file, so none can profit from the one before. The file of the
    // last run stays and is what the digest comparison reads.
    std::filesystem::remove(target);
    // A new client for each run keeps its setup inside the measured time, as each curl process
    // also starts afresh.
    auto client = download_http_client().value();
    if (auto done = download_verified(client, url, target, sha1, DigestAlgorithm::Sha1,
                                      SizeBound{.kind = FileKind::Archive, .size = kSize}, nullptr, nullptr);
        !done) {
      std::fprintf(stderr, "download failed: %s\n", done.error().text().c_str());
      std::exit(1);
    }
  });
  const std::string curl_file = (dir / "curl.bin").string();
  const double reference = best_seconds([&] {
    shell("curl -s -o " + curl_file + " --cacert " + server.ca_file().string() + " --connect-to cdn.modrinth.com:443:127.0.0.1:" +
          std::to_string(server.port()) + " " + url.text() + " && sha1sum " + curl_file + " > /dev/null");
  });
  // A ratio below 1 means the launcher is faster: 0.6 s against 0.8 s prints 0.75.
  std::printf("download_verified 256 MiB: %.3f s; curl -o + sha1sum: %.3f s; ratio %.2f\n", ours, reference,
              ours / reference);

  for (const auto& [algorithm, tool] :
       {std::pair{DigestAlgorithm::Sha1, "sha1sum"}, std::pair{DigestAlgorithm::Sha256, "sha256sum"}}) {
    const double digest = best_seconds([&] { (void)file_digest(target, algorithm); });
    // This time includes starting a shell and the tool, while file_digest runs inside this
    // process.
    const double tool_time = best_seconds([&] { shell(std::string(tool) + " " + target.string() + " > /dev/null"); });
    std::printf("file_digest vs %s: %.3f s vs %.3f s; ratio %.2f\n", tool, digest, tool_time, digest / tool_time);
  }
  return 0;
}
