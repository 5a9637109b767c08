// Starts a program on a kernel that refuses chosen system calls, as a file system or an older
// kernel would: zenvar_refused_calls_exec <call>=<errno> [<call>=<errno>…] <program> [arguments…].
// The refusal (a seccomp filter) passes to the program and every process it starts, so the
// launcher's own executable meets it exactly where it makes the call. Calls and errors are named
// as the system names them: flock=ENOLCK, flock=EIO.

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "support/syscall_refusal.h"

namespace {

constexpr std::pair<std::string_view, long> kCalls[] = {{"flock", SYS_flock}};
constexpr std::pair<std::string_view, int> kErrors[] = {{"ENOLCK", ENOLCK}, {"EIO", EIO}, {"EACCES", EACCES}};

template <class T, std::size_t N>
const T* find(const std::pair<std::string_view, T> (&table)[N], std::string_view name) {
  for (const auto& [known, value] : table) {
    if (known == name) return &value;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<zenvar::testing::SyscallRefusal> refusals;
  int next = 1;
  for (; next < argc; ++next) {
    const std::string_view argument = argv[next];
    const std::size_t equals = argument.find('=');
    if (equals == std::string_view::npos) break;
    const long* call = find(kCalls, argument.substr(0, equals));
    const int* error = find(kErrors, argument.substr(equals + 1));
    if (call == nullptr || error == nullptr) {
      std::fprintf(stderr, "unknown refusal: %s\n", argv[next]);
      return 125;
    }
    refusals.push_back({*call, *error, {}});
  }
  if (refusals.empty() || next >= argc) {
    std::fputs("usage: zenvar_refused_calls_exec <call>=<errno>... <program> [arguments...]\n", stderr);
    return 125;
  }
  if (!zenvar::testing::refuse_syscalls(refusals)) {
    std::fputs("the kernel did not take the seccomp filter\n", stderr);
    return 125;
  }
  ::execv(argv[next], argv + next);
  std::perror(argv[next]);
  return 127;
}
