#include "loaders/installer_process.h"

#include <poll.h>

#include <array>
#include <chrono>
#include <deque>

#include "foundation/cancel.h"
#include "foundation/text.h"

namespace zenvar {
namespace {

// How long one wait for output lasts before the cancel flag and the program's end are looked at.
constexpr int kWatchMilliseconds = 100;

// The last lines of a stream, each kept whole.
class LineTail {
 public:
  explicit LineTail(std::size_t kept) : kept_(kept) {}

  void add(std::string_view bytes) {
    for (std::size_t newline = bytes.find('\n'); newline != std::string_view::npos; newline = bytes.find('\n')) {
      pending_.append(bytes.substr(0, newline));
      finish_line();
      bytes.remove_prefix(newline + 1);
    }
    pending_.append(bytes);
  }

  std::vector<std::string> take() {
    if (!pending_.empty()) finish_line();
    return {std::make_move_iterator(lines_.begin()), std::make_move_iterator(lines_.end())};
  }

 private:
  void finish_line() {
    if (pending_.ends_with('\r')) pending_.pop_back();
    if (kept_ > 0) {
      lines_.push_back(decode_lossy(pending_));
      if (lines_.size() > kept_) lines_.pop_front();
    }
    pending_.clear();
  }

  std::size_t kept_;
  std::string pending_;
  std::deque<std::string> lines_;
};

// Reads what one ready pipe holds; false once the stream has ended (or cannot be read).
bool drain_ready(platform::PipeReader& pipe, LineTail* tail) {
  std::array<char, 8192> buffer{};
  auto got = pipe.read(buffer);
  if (!got || *got == 0) {
    pipe.close();
    return false;
  }
  if (tail != nullptr) tail->add(std::string_view(buffer.data(), *got));
  return true;
}

}  // namespace

Result<InstallerStepRun> run_installer_step(const InstallerStep& step, const std::atomic<bool>& cancel) {
  auto child = platform::ChildProcess::start(
      platform::ChildCommand{.program = step.java, .arguments = step.arguments, .working_folder = step.working_folder});
  if (!child) return fail(std::string(step.start_failure), child.error());
  platform::PipeReader& output = child->standard_output();
  platform::PipeReader& errors = child->standard_error();
  LineTail tail(step.kept_error_lines);
  bool ended = false;
  while (output.is_open() || errors.is_open()) {
    if (cancel.load()) {
      (void)child->kill();
      (void)child->wait();
      return std::unexpected(cancelled_error());
    }
    std::array<pollfd, 2> watched{pollfd{output.descriptor(), POLLIN, 0}, pollfd{errors.descriptor(), POLLIN, 0}};
    const int ready = ::poll(watched.data(), watched.size(), kWatchMilliseconds);
    if (ready > 0) {
      if (watched[0].revents != 0) drain_ready(output, nullptr);
      if (watched[1].revents != 0) drain_ready(errors, &tail);
      continue;
    }
    // Quiet pipes after the program's end belong to something it left behind: stop reading.
    if (ended) break;
    auto status = child->wait_for(std::chrono::milliseconds(0));
    if (!status) return std::unexpected(status.error());
    ended = status->has_value();
  }
  auto exit = child->wait();
  if (!exit) return std::unexpected(exit.error());
  return InstallerStepRun{*exit, tail.take()};
}

}  // namespace zenvar
