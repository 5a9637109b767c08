/*
 * Turns a list of refusals into a BPF program and installs it as a seccomp filter. The program
 * checks the architecture, then goes through one block per refusal in list order, and ends by
 * allowing the call. Both installers share it and set no_new_privs first, without which the kernel
 * takes a filter only from a privileged process.
 */
#include "support/syscall_refusal.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zenvar::testing {
namespace {

sock_filter statement(std::uint16_t code, std::uint32_t value) { return BPF_STMT(code, value); }
sock_filter jump(std::uint16_t code, std::uint32_t value, std::uint8_t if_true, std::uint8_t if_false) {
  return BPF_JUMP(code, value, if_true, if_false);
}

std::vector<sock_filter> filter_program(const std::vector<SyscallRefusal>& refusals) {
  std::vector<sock_filter> program;
  // Another architecture's calls have other numbers: those are let through untouched.
  program.push_back(statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
  // When equal, one instruction (the allow below) is skipped and the rules begin; otherwise that
  // allow ends the program.
  program.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0));
  program.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  for (const SyscallRefusal& refusal : refusals) {
    // Each rule: load the number; when it is not this call, skip the rule.
    const std::uint8_t rule_length = refusal.only_with_flags ? 4 : 1;
    program.push_back(statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    // Jumps count from the next instruction, so a mismatch skips exactly the rest of the rule: 1
    // for the lone return, 4 for argument load, bit test, return and allow.
    program.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(refusal.number), 0, rule_length));
    if (refusal.only_with_flags) {
      const auto [index, bits] = *refusal.only_with_flags;
      // The low half of the argument (little-endian), where every flag of these calls lives.
      program.push_back(statement(BPF_LD | BPF_W | BPF_ABS,
                                  static_cast<std::uint32_t>(offsetof(seccomp_data, args) + index * sizeof(std::uint64_t))));
      // JSET holds when at least one of the bits is set; otherwise it skips the refusing return
      // and reaches the rule's allow.
      program.push_back(jump(BPF_JMP | BPF_JSET | BPF_K, bits, 0, 1));
    }
    // The errno travels in the low 16 bits: ENOSYS (38) gives SECCOMP_RET_ERRNO | 38. The two
    // markers are negative, so they cannot collide with an errno.
    program.push_back(statement(BPF_RET | BPF_K, refusal.error == kKillAtCall  ? SECCOMP_RET_KILL_PROCESS
                                                 : refusal.error == kWatchCall ? SECCOMP_RET_USER_NOTIF
                                                                               : SECCOMP_RET_ERRNO |
                                                                                     (static_cast<std::uint32_t>(refusal.error) &
                                                                                      SECCOMP_RET_DATA)));
    // The call without the flags goes through.
    if (refusal.only_with_flags) program.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  }
  program.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  return program;
}

}  // namespace

bool refuse_syscalls(const std::vector<SyscallRefusal>& refusals) {
  std::vector<sock_filter> program = filter_program(refusals);
  sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

int install_watched_syscalls(const std::vector<SyscallRefusal>& refusals) {
  std::vector<sock_filter> program = filter_program(refusals);
  sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
  // The raw call is used because prctl cannot hand back a listener; its result is the new
  // descriptor or -1.
  return static_cast<int>(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter));
}

}  // namespace zenvar::testing
