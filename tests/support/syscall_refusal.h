#pragma once

// Makes the kernel refuse chosen system calls for the rest of this process's life (a seccomp
// filter), so that a test can run the real code on a system that lacks a call or a flag: an
// older kernel without pidfd_open, a file system that refuses rename flags or hard links; or
// end the process at a chosen call, to see what a kill at that step leaves. The filter cannot
// be lifted, so it belongs in a child process (EXPECT_EXIT, or fork) only.

#include <cstdint>
#include <optional>
#include <vector>

namespace zenvar::testing {

struct SyscallRefusal {
  long number;  // SYS_…
  // The errno the call then fails with; kKillProcess ends the process at the call instead, as a
  // kill -9 at that very moment would (it ends by SIGSYS).
  int error;
  // Refused only when these bits are set in the argument of this index (flags); always when none.
  std::optional<std::pair<unsigned, std::uint32_t>> only_with_flags;
};

inline constexpr int kKillProcess = 0;

// Installs the refusals; gives false when the kernel does not take the filter.
bool refuse_syscalls(const std::vector<SyscallRefusal>& refusals);

}  // namespace zenvar::testing
