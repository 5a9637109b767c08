#pragma once

// Follows chosen system calls of a forked child one by one, each held until this process has
// seen it (a seccomp listener): a test learns the order of a change's calls from one run, then
// kills another run at any one of them, as a kill -9 at that moment would leave it, or makes one
// of them fail.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "support/syscall_refusal.h"

namespace zenvar::testing {

class FakeHttpsServer;

// In place of an errno: the call goes through as made (after the action's `first`).
inline constexpr int kLetCall = 0;

// What the watcher does at one call of a run, found by its place among the watched calls.
struct CallAction {
  std::size_t index;
  int error;  // the errno the call fails with, or kKillAtCall, or kLetCall
  // Run in the watching process while the call waits, before the watcher answers it: what
  // another program does at that very moment.
  std::function<void()> first = {};
};

// The calls after which a killed change can leave the disk different: those that create a file,
// make or remove a name, or move one.
std::vector<SyscallRefusal> file_changing_calls();

// The calls that make what was written durable (fsync, fdatasync), to watch beside those: their
// path is the one their descriptor was opened with.
std::vector<SyscallRefusal> durability_calls();

// One watched call as the child made it: its number and the paths it names (a move's or a
// link's second path in `to`), relative paths as the child gave them.
struct WatchedCall {
  long number = 0;
  std::string path;
  std::string to;
};

// The name of a call, for messages.
std::string call_name(long number);
// "rename(a → b)", for messages.
std::string describe(const WatchedCall& call);

class CallWatch {
 public:
  // Made before the fork: the channel through which the child hands over its listener.
  CallWatch();
  ~CallWatch();
  CallWatch(const CallWatch&) = delete;
  CallWatch& operator=(const CallWatch&) = delete;

  // In the child: installs the refusals, then holds each call of `watched` for the parent.
  // False when the kernel takes no such filter.
  bool start_in_child(const std::vector<SyscallRefusal>& refusals, const std::vector<SyscallRefusal>& watched);

  // In the parent while `child` runs: lets the watched calls through in their order, acting at
  // the places given, until the child ends or is killed. Gives the numbers of the calls seen (a
  // killed one last); none when the child never started watching.
  std::vector<WatchedCall> follow(pid_t child, const std::vector<CallAction>& actions);

 private:
  int parent_end_ = -1;
  int child_end_ = -1;
};

struct WatchedRun {
  int ended = -1;            // the signal that ended the child, or 100 + its exit code; -1: no child
  std::vector<WatchedCall> calls;  // the file-changing calls it made, in order (a killed one last)
  std::string failure;       // the text of the change's failure, when it failed
};

// Runs `change` in a forked child with the refusals and its file-changing calls watched, acting
// at the places given; the child is served by `server` when one is given (its threads started
// before the filter, so they are not bound by it). The child exits with 0 when the change
// succeeds and 1 when it fails. `watched` names the calls followed.
WatchedRun run_watched(FakeHttpsServer* server, const std::vector<SyscallRefusal>& refusals,
                       const std::vector<CallAction>& actions, const std::function<Status()>& change,
                       const std::vector<SyscallRefusal>& watched = file_changing_calls());

}  // namespace zenvar::testing
