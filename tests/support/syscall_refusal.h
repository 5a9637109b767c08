#pragma once

// Makes the kernel refuse chosen system calls for the rest of this process's life (a seccomp
// filter), so that a test can run the real code on a system that lacks a call or a flag: an
// older kernel without pidfd_open, a file system that refuses rename flags or hard links; or kill
// the process at a chosen step of a change. The filter cannot be lifted, so it belongs in a
// death-test or forked child only.

#include <cstdint>
#include <optional>
#include <vector>

namespace zenvar::testing {

// In place of an errno: the process is killed at the call, before it does anything, as a
// kill -9 at that moment would leave it.
inline constexpr int kKillAtCall = -1;
// In place of an errno: the call waits until the watcher that install_watched_syscalls handed
// its descriptor to has seen it (see call_watch.h).
inline constexpr int kWatchCall = -2;

struct SyscallRefusal {
  long number;  // SYS_…
  int error;    // the errno the call then fails with, or kKillAtCall, or kWatchCall
  // Refused only when these bits are set in the argument of this index (flags); always when none.
  std::optional<std::pair<unsigned, std::uint32_t>> only_with_flags;
};

// Installs the refusals; gives false when the kernel does not take the filter. The first rule
// that names a call decides for it.
bool refuse_syscalls(const std::vector<SyscallRefusal>& refusals);

// The same with a listener for the calls marked kWatchCall: gives its descriptor, or -1 when the
// kernel does not take the filter.
int install_watched_syscalls(const std::vector<SyscallRefusal>& refusals);

}  // namespace zenvar::testing
