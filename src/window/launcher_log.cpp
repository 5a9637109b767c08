/*
 * Formats one dated line, echoes it to standard error, moves an oversized log aside and appends
 * the line; a failing file step is not reported to the caller.
 */
#include "window/launcher_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <iostream>
#include <string>
#include <system_error>

#include <fmt/chrono.h>
#include <fmt/format.h>

namespace zenvar {

void append_launcher_log(const std::filesystem::path& log_file, std::string_view line) {
  const std::string text =
      fmt::format("{:%Y-%m-%dT%H:%M:%SZ} {}\n", fmt::gmtime(std::chrono::system_clock::to_time_t(
                                                    std::chrono::system_clock::now())),
                  line);
  std::cerr << text << std::flush;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(log_file, error);
  // file_size returns the largest value on failure, so without the error test a missing log would
  // count as oversized. Exactly 1048576 bytes still stays.
  if (!error && size > kLauncherLogLimit) {
    std::filesystem::rename(log_file, std::filesystem::path(log_file) += ".1", error);
  }
  const int file = ::open(log_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (file < 0) return;
  // One write: lines of two writers never interleave within a line.
  [[maybe_unused]] const ssize_t written = ::write(file, text.data(), text.size());
  ::close(file);
}

}  // namespace zenvar
