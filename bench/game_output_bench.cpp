// A game that prints 256 MiB without a single line feed, followed the way a launch follows its
// standard output: the peak memory of the follower's process (which must stay under 64 MiB),
// the time it takes, and whether the game log holds every byte that was printed (the follower
// cuts the endless line into pieces of its own, one per log line). Exits 1 when either fails.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "game/game_output.h"
#include "support/temp_dir.h"

namespace {

using namespace zenvar;

constexpr std::size_t kPrinted = 256ULL * 1024 * 1024;
constexpr long kPeakLimitKiB = 64 * 1024;
constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789 ";

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
  }
}

char printed_byte(std::size_t offset) { return kAlphabet[offset % kAlphabet.size()]; }

// The follower in a process of its own, so that its peak memory is its own.
pid_t start_follower(int read_end, int write_end, const std::filesystem::path& log_path) {
  const pid_t pid = ::fork();
  check(pid >= 0, "fork failed");
  if (pid == 0) {
    ::close(write_end);
    auto log = GameLog::create(log_path);
    if (!log) std::_Exit(2);
    pipe_game_output(read_end, *log, "tok-123", std::nullopt);
    std::_Exit(0);
  }
  ::close(read_end);
  return pid;
}

void print_without_line_feeds(int write_end) {
  std::string block(64 * 1024, '\0');
  for (std::size_t offset = 0; offset < kPrinted; offset += block.size()) {
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = printed_byte(offset + i);
    std::string_view rest = block;
    while (!rest.empty()) {
      const ssize_t written = ::write(write_end, rest.data(), rest.size());
      check(written > 0, "write to the follower failed");
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
  }
  ::close(write_end);
}

struct LogCheck {
  std::size_t bytes = 0;
  std::size_t lines = 0;
  bool every_byte_kept = true;
};

// The log without its line feeds must be exactly what was printed.
LogCheck check_log(const std::filesystem::path& log_path) {
  LogCheck result;
  std::ifstream log(log_path, std::ios::binary);
  std::array<char, 64 * 1024> buffer{};
  while (log) {
    log.read(buffer.data(), buffer.size());
    for (std::streamsize i = 0; i < log.gcount(); ++i) {
      if (buffer[static_cast<std::size_t>(i)] == '\n') {
        ++result.lines;
        continue;
      }
      if (result.bytes >= kPrinted || buffer[static_cast<std::size_t>(i)] != printed_byte(result.bytes)) {
        result.every_byte_kept = false;
      }
      ++result.bytes;
    }
  }
  result.every_byte_kept = result.every_byte_kept && result.bytes == kPrinted;
  return result;
}

}  // namespace

int main() {
  testing::TempDir dir;
  const std::filesystem::path log_path = dir / "zenvarlauncher-game.log";
  int ends[2];
  check(::pipe(ends) == 0, "pipe failed");

  const auto started = std::chrono::steady_clock::now();
  const pid_t follower = start_follower(ends[0], ends[1], log_path);
  print_without_line_feeds(ends[1]);
  int status = 0;
  rusage usage{};
  check(::wait4(follower, &status, 0, &usage) == follower && WIFEXITED(status) && WEXITSTATUS(status) == 0,
        "the follower failed");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  const LogCheck log = check_log(log_path);
  std::printf("game output, 256 MiB without a line feed: follower peak memory %.1f MiB (limit 64 MiB), "
              "%.2f s (%.0f MiB/s); log %zu bytes of output in %zu lines, every byte kept: %s\n",
              static_cast<double>(usage.ru_maxrss) / 1024.0, seconds, 256.0 / seconds, log.bytes, log.lines,
              log.every_byte_kept ? "yes" : "no");
  return usage.ru_maxrss < kPeakLimitKiB && log.every_byte_kept ? 0 : 1;
}
