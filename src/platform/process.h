#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foundation/error.h"

namespace zenvar::platform {

// The operating system's id of a started process.
using ProcessId = std::int64_t;

// Starts a program and returns once it runs, without waiting for it to end. The program is
// named by its absolute path (a relative one is refused as an invalid argument) and is never
// looked up on the search path nor run through a shell; `arguments` follow the program's own name, one entry each, unchanged. The program
// keeps none of our open files: its standard input and output go to the null device and every
// other descriptor is closed, and it runs in a session of its own so that closing the
// launcher's terminal does not end it. Its exit is collected in the background, so it never
// lingers as a zombie. A failure to start carries the operating system's text.
Result<ProcessId> spawn_detached(const std::filesystem::path& program, std::span<const std::string> arguments);

// The program that running `program` executes: an absolute path as it is, a bare name from the
// search path (PATH, else /bin:/usr/bin). Relative entries of the search path are skipped, so the
// working folder never decides what runs; any other relative path is refused as an invalid
// argument, and a name found nowhere fails as missing.
Result<std::filesystem::path> program_to_run(const std::filesystem::path& program);

// A program to run as a child whose output the launcher reads.
struct ChildCommand {
  // An absolute path, or a bare name without any "/" that is looked up in the folders of the
  // PATH variable (its absolute entries only; "/bin:/usr/bin" when it is unset), the first
  // executable regular file winning. A relative path with a "/" is refused as an invalid
  // argument; nothing is ever run through a shell.
  std::filesystem::path program;
  // What follows the program's own name, one entry each, unchanged.
  std::vector<std::string> arguments;
  // The child's working folder; empty keeps the launcher's own.
  std::filesystem::path working_folder;
  // Set in the child on top of the launcher's inherited environment, replacing variables of the
  // same name.
  std::vector<std::pair<std::string, std::string>> extra_environment;
  // The child is killed (SIGKILL) when the launcher's process ends, however it ends, a kill -9
  // included: so is every program the launcher runs for its own work. Only the game is started
  // without it, and keeps running when the launcher closes; it then runs in a session of its
  // own, so that a terminal's Ctrl+C or hang-up that ends the launcher does not reach it.
  bool ends_with_launcher = true;
};

// The name of the thread that starts the children that end with the launcher. It lives as long
// as the process and, while no other thread asks it for a program, waits holding no lock.
inline constexpr const char* kStarterThreadName = "zenvar-starter";

// How a child ended: its exit code, or the signal that ended it.
struct ExitStatus {
  bool signalled = false;
  int value = 0;  // the exit code, or the signal's number

  bool success() const { return !signalled && value == 0; }
  // "N" for an exit code, "signal N" for a signal.
  std::string text() const;

  friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};

// The read end of one of a child's output pipes. It belongs to one reader at a time and may be
// moved to the thread that reads it; dropping it closes the pipe, after which the child's
// writes to that stream fail.
class PipeReader {
 public:
  PipeReader() = default;
  explicit PipeReader(int fd) : fd_(fd) {}
  PipeReader(PipeReader&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  PipeReader& operator=(PipeReader&& other) noexcept;
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;
  ~PipeReader();

  bool is_open() const { return fd_ >= 0; }
  int descriptor() const { return fd_; }
  // Waits for output and reads what is there, at most the buffer's size: the number of bytes
  // read, 0 once every writer has closed the pipe (the end of the stream).
  Result<std::size_t> read(std::span<char> buffer);
  // Everything up to the end of the stream.
  Result<std::string> read_all();
  void close();
  // Hands the descriptor over to a new owner, who closes it; this reader is closed afterwards.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

// A started child: standard input from the null device, standard output and standard error
// each into a pipe of its own, every other descriptor of the launcher closed. It is followed
// through a process descriptor, or, where the kernel has none or refuses it, by a thread that
// waits for its id: a child that started is never ended for want of one. Both pipes must
// be drained at the same time (on two threads, say), since a child blocks once either pipe is
// full. The child is not ended when this object goes; a child that was never waited for is
// then collected in the background.
class ChildProcess {
 public:
  // A failure to start (a missing program, one that may not be run, a missing working folder)
  // carries the operating system's text.
  static Result<ChildProcess> start(const ChildCommand& command);

  ChildProcess(ChildProcess&&) noexcept;
  ChildProcess& operator=(ChildProcess&&) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  ProcessId id() const;
  // The pipes of the child's two output streams; either may be moved out to its reader.
  PipeReader& standard_output();
  PipeReader& standard_error();

  // Waits until the child has ended. Once it has, every later wait gives the same status.
  Result<ExitStatus> wait();
  // As wait, but gives nothing when the child still runs after `limit`.
  Result<std::optional<ExitStatus>> wait_for(std::chrono::milliseconds limit);
  // Ends the child at once (SIGKILL); a child that has already ended is left alone. May be
  // called from another thread while one waits.
  Status kill();

  struct State;

 private:
  explicit ChildProcess(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

// What a child that ran to its end wrote, and how it ended.
struct CapturedRun {
  ExitStatus exit;
  std::string standard_output;  // its first kCaptureLimit bytes; the rest is read and dropped
  std::string standard_error;   // likewise
};

// The most of each stream that a captured run keeps.
inline constexpr std::size_t kCaptureLimit = 1 << 20;

// Runs a child to its end, draining both streams together. A child that is still running, or
// whose pipes are still open, when `limit` has passed is killed and gives nothing.
Result<std::optional<CapturedRun>> run_captured(const ChildCommand& command, std::chrono::milliseconds limit);

}  // namespace zenvar::platform
