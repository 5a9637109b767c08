/*
 * Runs a change in a forked child and records selected system calls it makes, using seccomp user
 * notifications. The child installs the filter and sends its listener descriptor to the parent
 * over a socket pair, and only then starts the change. The parent takes one notification at a
 * time, notes the call and its paths, and lets it run, fails it with an error or kills the child.
 * A watched call stays stopped in the kernel until it is answered. The error text of the change
 * travels back through a separate pipe, and the exit status tells how the child ended.
 */
#include "support/call_watch.h"

#include <fcntl.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "support/single_threaded_fork.h"

namespace zenvar::testing {
namespace {

// How long a watched child may go without a call or an end before it counts as hung.
constexpr int kPatienceMilliseconds = 60'000;

// SCM_RIGHTS gives the receiver its own copy of the descriptor, so the sender may close the
// original afterwards. The control data has to travel with at least one byte of ordinary data on a
// stream socket. If the other end is closed, MSG_NOSIGNAL turns the signal into a failed send.
bool send_descriptor(int socket, int descriptor) {
  char byte = 'w';
  iovec data{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(header), &descriptor, sizeof(int));
  return ::sendmsg(socket, &message, MSG_NOSIGNAL) == 1;
}

// The descriptor the child sent, or -1 when it closed its end without one.
int receive_descriptor(int socket) {
  char byte = 0;
  iovec data{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t got = -1;
  do {
    got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
  } while (got < 0 && errno == EINTR);
  // A result of 0 means the other end was closed, so there is no header to look at.
  const cmsghdr* header = got == 1 ? CMSG_FIRSTHDR(&message) : nullptr;
  if (header == nullptr || header->cmsg_type != SCM_RIGHTS) return -1;
  int descriptor = -1;
  std::memcpy(&descriptor, CMSG_DATA(header), sizeof(int));
  return descriptor;
}

// A text the child holds at that address, up to its NUL (at most 4 KiB), read page by page so
// that a text near the end of a mapping is read up to where the mapping ends.
std::string child_text(pid_t child, std::uint64_t address) {
  constexpr std::size_t kPage = 4096;
  std::string text;
  if (address == 0) return text;
  char page[kPage];
  while (text.size() < kPage) {
    // Reads up to the next page boundary. For an address 4080 bytes into a page that is 16 bytes;
    // the address is then aligned, and the next round asks for a full 4096.
    const std::size_t want = kPage - (address % kPage);
    const iovec local{page, want};
    const iovec remote{reinterpret_cast<void*>(address), want};
    const ssize_t read = ::process_vm_readv(child, &local, 1, &remote, 1, 0);
    // An unreadable page ends the text with whatever was collected before it.
    if (read <= 0) break;
    const auto* end = static_cast<const char*>(std::memchr(page, '\0', static_cast<std::size_t>(read)));
    text.append(page, end != nullptr ? static_cast<std::size_t>(end - page) : static_cast<std::size_t>(read));
    if (end != nullptr) break;
    address += static_cast<std::uint64_t>(read);
  }
  return text;
}

// The path a descriptor of the child was opened with.
std::string descriptor_path(pid_t child, std::uint64_t descriptor) {
  std::error_code error;
  // The entry under /proc is a link to the open file. With an error code a descriptor that cannot
  // be looked up gives an empty path instead of an exception.
  const auto path = std::filesystem::read_symlink(
      "/proc/" + std::to_string(child) + "/fd/" + std::to_string(descriptor), error);
  return error ? std::string() : path.string();
}

// Which arguments of the call are paths: the first, and a second for a move or a link.
std::pair<int, int> path_arguments(long number) {
  // A second index of -1 means there is no second path. The calls that take directory descriptors
  // have them in front of each path: renameat has old directory, old path, new directory, new
  // path, which puts the paths at 1 and 3.
  switch (number) {
    case SYS_link:
    case SYS_rename:
      return {0, 1};
    case SYS_linkat:
    case SYS_renameat:
    case SYS_renameat2:
      return {1, 3};
    case SYS_unlinkat:
    case SYS_mkdirat:
    case SYS_openat:
      return {1, -1};
    default:
      return {0, -1};
  }
}

}  // namespace

// A move reads as rename(/a -> /b), a call with one path as mkdir(/a).
std::string describe(const WatchedCall& call) {
  return call_name(call.number) + "(" + call.path + (call.to.empty() ? "" : " -> " + call.to) + ")";
}

std::vector<SyscallRefusal> file_changing_calls() {
  std::vector<SyscallRefusal> calls;
  for (const long number : {SYS_link, SYS_linkat, SYS_rename, SYS_renameat, SYS_renameat2, SYS_unlink, SYS_unlinkat,
                            SYS_mkdir, SYS_mkdirat, SYS_rmdir}) {
    calls.push_back({number, kWatchCall, {}});
  }
  // Opening creates a file only with O_CREAT (the flags are open's second argument, openat's third).
  calls.push_back({SYS_open, kWatchCall, std::pair{1U, static_cast<std::uint32_t>(O_CREAT)}});
  calls.push_back({SYS_openat, kWatchCall, std::pair{2U, static_cast<std::uint32_t>(O_CREAT)}});
  return calls;
}

// Kept apart from the calls that change files, so a caller chooses whether syncs are counted. They
// take a descriptor, so their path is looked up differently.
std::vector<SyscallRefusal> durability_calls() {
  return {{SYS_fsync, kWatchCall, {}}, {SYS_fdatasync, kWatchCall, {}}};
}

std::string call_name(long number) {
  static const std::map<long, std::string> names{
      {SYS_fsync, "fsync"},     {SYS_fdatasync, "fdatasync"},
      {SYS_link, "link"},       {SYS_linkat, "linkat"},     {SYS_rename, "rename"}, {SYS_renameat, "renameat"},
      {SYS_renameat2, "renameat2"}, {SYS_unlink, "unlink"}, {SYS_unlinkat, "unlinkat"}, {SYS_mkdir, "mkdir"},
      {SYS_mkdirat, "mkdirat"}, {SYS_rmdir, "rmdir"},       {SYS_open, "open"},     {SYS_openat, "openat"}};
  const auto found = names.find(number);
  // A number outside the table still gets a readable name, such as call 42.
  return found != names.end() ? found->second : "call " + std::to_string(number);
}

CallWatch::CallWatch() {
  int ends[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
    parent_end_ = ends[0];
    child_end_ = ends[1];
  }
}

CallWatch::~CallWatch() {
  if (parent_end_ >= 0) ::close(parent_end_);
  // After following a child this end is already closed and set to -1, so it is not closed twice.
  if (child_end_ >= 0) ::close(child_end_);
}

bool CallWatch::start_in_child(const std::vector<SyscallRefusal>& refusals, const std::vector<SyscallRefusal>& watched) {
  std::vector<SyscallRefusal> rules = refusals;
  rules.insert(rules.end(), watched.begin(), watched.end());
  const int listener = install_watched_syscalls(rules);
  if (listener < 0) return false;
  // Once the filter is installed, a watched call stops until the parent answers, and the parent
  // can answer only when it has the listener. No watched call may therefore come between
  // installing and sending.
  const bool sent = send_descriptor(child_end_, listener);
  ::close(listener);
  return sent;
}

std::vector<WatchedCall> CallWatch::follow(pid_t child, const std::vector<CallAction>& actions) {
  // The child's copy of its end stays open in the child only: a child that ends without a
  // listener closes the channel.
  ::close(child_end_);
  child_end_ = -1;
  std::vector<WatchedCall> seen;
  const int listener = receive_descriptor(parent_end_);
  if (listener < 0) return seen;

  seccomp_notif_sizes sizes{};
  // The running kernel may use larger structures than the headers this was built with. The buffers
  // take the larger size, so the kernel does not write past them.
  if (::syscall(SYS_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes) != 0) {
    ::close(listener);
    return seen;
  }
  std::vector<char> request_space(std::max<std::size_t>(sizes.seccomp_notif, sizeof(seccomp_notif)));
  std::vector<char> response_space(std::max<std::size_t>(sizes.seccomp_notif_resp, sizeof(seccomp_notif_resp)));
  auto* request = reinterpret_cast<seccomp_notif*>(request_space.data());
  auto* response = reinterpret_cast<seccomp_notif_resp*>(response_space.data());

  for (;;) {
    pollfd waiting{listener, POLLIN, 0};
    // The wait starts afresh for each notification, so the limit is on silence and not on the
    // whole run.
    const int ready = ::poll(&waiting, 1, kPatienceMilliseconds);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      ::kill(child, SIGKILL);  // hung: the caller's wait sees it killed
      break;
    }
    if (ready < 0 || (waiting.revents & POLLIN) == 0) break;  // the child has ended
    // The kernel refuses to fill a request buffer that is not zeroed.
    std::fill(request_space.begin(), request_space.end(), 0);
    if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, request) != 0) continue;  // the caller died meanwhile
    const auto [first, second] = path_arguments(request->data.nr);
    // The notification names the task that made the call, which may be a descendant of the child,
    // so memory and descriptors are looked up there.
    const pid_t caller = static_cast<pid_t>(request->pid);
    const bool by_descriptor = request->data.nr == SYS_fsync || request->data.nr == SYS_fdatasync;
    // The paths are read before the call is answered, while the caller is still stopped in it.
    // They are kept as the caller passed them, so a relative path stays relative.
    seen.push_back(WatchedCall{.number = request->data.nr,
                               .path = by_descriptor ? descriptor_path(caller, request->data.args[0])
                                                     : child_text(caller, request->data.args[first]),
                               .to = second < 0 ? std::string() : child_text(caller, request->data.args[second])});
    // Actions are matched by position from 0: after the third call is recorded the size is 3 and
    // the index looked for is 2.
    const auto action = std::ranges::find(actions, seen.size() - 1, &CallAction::index);
    // This runs while the call is still pending, so it sees the files as they were just before the
    // call.
    if (action != actions.end() && action->first) action->first();
    if (action != actions.end() && action->error == kKillAtCall) {
      ::kill(child, SIGKILL);
      break;
    }
    std::fill(response_space.begin(), response_space.end(), 0);
    response->id = request->id;
    if (action != actions.end() && action->error != kLetCall) {
      // The kernel expects a negative errno: an action with EIO, which is 5, is answered with -5.
      // The call itself is then not carried out.
      response->error = -action->error;
    } else {
      // The flag lets the kernel carry out the call as usual. It is valid only with a zero error
      // and value, which the fill above provides.
      response->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    }
    // The answer fails when the caller has died in the meantime; the next poll notices that, so
    // the result is not needed.
    static_cast<void>(::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, response));
  }
  ::close(listener);
  return seen;
}

WatchedRun run_watched(FakeHttpsServer* server, const std::vector<SyscallRefusal>& refusals,
                       const std::vector<CallAction>& actions, const std::function<Status()>& change,
                       const std::vector<SyscallRefusal>& watched) {
  WatchedRun run;
  int failure_pipe[2] = {-1, -1};
  if (::pipe2(failure_pipe, O_CLOEXEC) != 0) return run;
  CallWatch watch;
  const auto child = [&] {
    ::close(failure_pipe[0]);
    // Exit code 2 means the watch could not be set up, which the caller sees as 102. The child
    // leaves through _exit on each path, so it never returns into the test program it was forked
    // from.
    if (!watch.start_in_child(refusals, watched)) ::_exit(2);
    const Status changed = change();
    if (!changed) {
      const std::string text = changed.error().text();
      static_cast<void>(::write(failure_pipe[1], text.data(), text.size()));
    }
    ::_exit(changed ? 0 : 1);
  };
  const auto follow = [&](pid_t pid) { run.calls = watch.follow(pid, actions); };
  int status = -1;
  if (server != nullptr) {
    status = run_child_served_by(*server, child, follow);
  } else {
    const pid_t pid = fork_single_threaded();
    if (pid == 0) child();
    if (pid > 0) {
      follow(pid);
      // A wait interrupted by a signal is repeated, otherwise the child would remain unreaped and
      // its status unknown.
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
  ::close(failure_pipe[1]);
  char buffer[4096];
  // The read ends only when no write end is left open, which is why the parent closes its own copy
  // first.
  for (ssize_t got; (got = ::read(failure_pipe[0], buffer, sizeof buffer)) > 0;) run.failure.append(buffer, static_cast<std::size_t>(got));
  ::close(failure_pipe[0]);
  // The status is still -1 when no child could be started or waited for, so the result keeps its
  // default ending.
  if (status == -1) return run;
  // Signals and exit codes share one number: a child killed by SIGKILL gives 9, a successful
  // change 100 and a failed one 101.
  run.ended = WIFSIGNALED(status) ? WTERMSIG(status) : 100 + WEXITSTATUS(status);
  return run;
}

}  // namespace zenvar::testing
