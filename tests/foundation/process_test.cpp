#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_links.h"
#include "platform/opener.h"
#include "support/process_watch.h"
#include "support/single_threaded_fork.h"
#include "support/syscall_refusal.h"
#include "support/temp_dir.h"

namespace zenvar::platform {
namespace {

namespace fs = std::filesystem;

enum class ChildState { Running, Exited, Reaped };

// Looks at a child without collecting it.
ChildState child_state(ProcessId pid) {
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return errno == ECHILD ? ChildState::Reaped : ChildState::Running;
  }
  return info.si_pid == 0 ? ChildState::Running : ChildState::Exited;
}

// The background reaper runs on its own; give it a generous while to do its job.
bool becomes_reaped(ProcessId pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (child_state(pid) == ChildState::Reaped) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

TEST(SpawnDetached, AFinishedChildIsCollected) {
  auto pid = spawn_detached("/bin/true", {});
  ASSERT_TRUE(pid) << pid.error().text();
  EXPECT_TRUE(becomes_reaped(*pid));
}

TEST(SpawnDetached, TheChildKeepsNoDescriptorOfOursAndHasTheNullDeviceAsItsStandardFiles) {
  // A pipe that a careless start would hand down: its write end is inheritable.
  std::array<int, 2> pipe_ends{};
  ASSERT_EQ(::pipe(pipe_ends.data()), 0);
  const std::array<std::string, 1> arguments{"30"};
  auto pid = spawn_detached("/bin/sleep", arguments);
  ::close(pipe_ends[1]);
  ASSERT_TRUE(pid) << pid.error().text();

  // With no writer left, the read end reports the hang-up at once.
  pollfd read_end{.fd = pipe_ends[0], .events = POLLIN, .revents = 0};
  EXPECT_EQ(::poll(&read_end, 1, 0), 1);
  EXPECT_NE(read_end.revents & POLLHUP, 0);
  ::close(pipe_ends[0]);

  for (int fd : {0, 1, 2}) {
    const fs::path descriptor = fs::path("/proc") / std::to_string(*pid) / "fd" / std::to_string(fd);
    EXPECT_EQ(fs::read_symlink(descriptor), "/dev/null") << fd;
  }

  ASSERT_EQ(::kill(static_cast<pid_t>(*pid), SIGKILL), 0);
  EXPECT_TRUE(becomes_reaped(*pid));
}

TEST(SpawnDetached, FailuresToStartCarryTheSystemText) {
  testing::TempDir dir;
  EXPECT_EQ(spawn_detached(dir / "absent", {}).error().text(), "No such file or directory");
  testing::write_file(dir / "not-a-program", "data");
  EXPECT_EQ(spawn_detached(dir / "not-a-program", {}).error().text(), "Erişim izni yok.");
  EXPECT_EQ(spawn_detached("true", {}).error().text(), "Invalid argument");
}

// A child shell running `script`, with `$1`, `$2`, ... set from `arguments`.
ChildCommand shell(std::string script, std::vector<std::string> arguments = {}) {
  ChildCommand command{.program = "/bin/sh", .arguments = {"-c", std::move(script), "sh"}};
  command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
  return command;
}

// Starts the child and reads both of its streams on two threads, as the game's followers do.
struct Finished {
  ExitStatus exit;
  std::string output;
  std::string errors;
};

Finished run_to_end(const ChildCommand& command) {
  auto child = ChildProcess::start(command);
  EXPECT_TRUE(child) << child.error().text();
  if (!child) return {};
  auto read_output = std::async(std::launch::async, [reader = std::move(child->standard_output())]() mutable {
    return reader.read_all();
  });
  auto read_errors = std::async(std::launch::async, [reader = std::move(child->standard_error())]() mutable {
    return reader.read_all();
  });
  auto exit = child->wait();
  auto output = read_output.get();
  auto errors = read_errors.get();
  EXPECT_TRUE(exit && output && errors);
  if (!exit || !output || !errors) return {};
  return {*exit, *output, *errors};
}

TEST(ChildProcess, ArgumentsArriveUnchangedAndTheTwoStreamsStaySeparate) {
  const Finished run = run_to_end(shell(R"(printf '%s|' "$@"; printf 'to error' >&2; exit 3)",
                                        {"a b", "$HOME", "'quoted'", ""}));
  EXPECT_EQ(run.output, "a b|$HOME|'quoted'||");
  EXPECT_EQ(run.errors, "to error");
  EXPECT_EQ(run.exit, (ExitStatus{false, 3}));
  EXPECT_EQ(run.exit.text(), "3");
  EXPECT_FALSE(run.exit.success());
}

TEST(ChildProcess, RunsInItsWorkingFolderWithTheInheritedEnvironmentAndTheExtraVariables) {
  testing::TempDir dir;
  testing::ScopedEnv inherited("ZENVAR_TEST_INHERITED", "from the launcher");
  testing::ScopedEnv replaced("ZENVAR_TEST_REPLACED", "old");
  ChildCommand command = shell(R"(pwd; echo "$ZENVAR_TEST_INHERITED"; echo "$ZENVAR_TEST_REPLACED"; echo "$ZENVAR_TEST_NEW")");
  command.working_folder = dir.path();
  command.extra_environment = {{"ZENVAR_TEST_REPLACED", "new"}, {"ZENVAR_TEST_NEW", "a=b"}};
  const Finished run = run_to_end(command);
  EXPECT_EQ(run.output, dir.path().string() + "\nfrom the launcher\nnew\na=b\n");
  EXPECT_TRUE(run.exit.success());
}

TEST(ChildProcess, StandardInputIsTheNullDeviceAndNoOtherDescriptorOfOursIsInherited) {
  // A pipe that a careless start would hand down: neither end is close-on-exec.
  std::array<int, 2> pipe_ends{};
  ASSERT_EQ(::pipe(pipe_ends.data()), 0);
  const Finished run = run_to_end(shell("readlink /proc/$$/fd/0; ls /proc/$$/fd"));
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
  EXPECT_EQ(run.output, "/dev/null\n0\n1\n2\n");
}

TEST(ChildProcess, ASignalEndingTheChildIsReportedAsSuch) {
  const Finished run = run_to_end(shell("kill -TERM $$"));
  EXPECT_EQ(run.exit, (ExitStatus{true, SIGTERM}));
  EXPECT_EQ(run.exit.text(), "signal 15");
}

TEST(ChildProcess, WaitingWithATimeLimitThenKilling) {
  auto child = ChildProcess::start(ChildCommand{.program = "/bin/sleep", .arguments = {"30"}});
  ASSERT_TRUE(child) << child.error().text();
  auto running = child->wait_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(running);
  EXPECT_FALSE(*running);

  ASSERT_TRUE(child->kill());
  auto ended = child->wait();
  ASSERT_TRUE(ended);
  EXPECT_EQ(*ended, (ExitStatus{true, SIGKILL}));
  // Once collected, the status stays, and killing an ended child is harmless.
  EXPECT_EQ(child->wait_for(std::chrono::milliseconds(0)).value(), *ended);
  EXPECT_TRUE(child->kill());
  auto output = child->standard_output().read_all();
  ASSERT_TRUE(output);
  EXPECT_EQ(*output, "");
}

// Where pidfd_open is missing (kernels before 5.3) or refused (a sandbox), a started child is
// supervised by its id: its output, its exit, waiting with a limit and killing all work, and
// nothing ends a child for want of a process descriptor.
std::string problems_without_process_descriptors() {
  const Finished run = run_to_end(shell("printf out; printf err >&2; exit 3"));
  if (run.output != "out" || run.errors != "err" || run.exit != ExitStatus{false, 3}) return "a run to its end";

  auto child = ChildProcess::start(ChildCommand{.program = "/bin/sleep", .arguments = {"30"}});
  if (!child) return "start: " + child.error().text();
  auto running = child->wait_for(std::chrono::milliseconds(20));
  if (!running || *running) return "the sleeping child did not run on";
  if (!child->kill()) return "kill";
  auto ended = child->wait();
  if (!ended || *ended != ExitStatus{true, SIGKILL}) return "the killed child";
  if (!child->kill() || child->wait_for(std::chrono::milliseconds(0)).value() != *ended) return "after the end";

  auto captured = run_captured(shell("echo captured"), std::chrono::seconds(20));
  if (!captured || !*captured || (*captured)->standard_output != "captured\n") return "a captured run";
  return {};
}

TEST(ChildProcess, WithoutProcessDescriptorsAChildIsSupervisedByItsId) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int refusal : {ENOSYS, EPERM}) {
    SCOPED_TRACE(refusal);
    EXPECT_EXIT(
        {
          if (!testing::refuse_syscalls({{SYS_pidfd_open, refusal, {}}})) std::_Exit(2);
          const std::string problems = problems_without_process_descriptors();
          std::fputs(problems.c_str(), stderr);
          std::exit(problems.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST(ChildProcess, ABareNameIsFoundOnTheSearchPathAndOnlyThere) {
  testing::TempDir dir;
  testing::write_file(dir / "bin" / "zenvar-tool", "#!/bin/sh\necho \"tool $1\"\n");
  fs::permissions(dir / "bin" / "zenvar-tool", fs::perms::owner_all);
  testing::write_file(dir / "data" / "zenvar-tool", "not executable");
  fs::create_directory(dir / "relative");
  testing::write_file(dir / "relative" / "zenvar-tool", "#!/bin/sh\necho wrong\n");
  fs::permissions(dir / "relative" / "zenvar-tool", fs::perms::owner_all);

  // Relative entries of the search path are skipped whatever the working folder.
  testing::ScopedEnv path("PATH", "relative:" + (dir / "data").string() + ":" + (dir / "bin").string());
  ChildCommand command{.program = "zenvar-tool", .arguments = {"x"}, .working_folder = dir.path()};
  const Finished run = run_to_end(command);
  EXPECT_EQ(run.output, "tool x\n");

  EXPECT_EQ(ChildProcess::start(ChildCommand{.program = "zenvar-absent"}).error().text(), "No such file or directory");
  EXPECT_EQ(ChildProcess::start(ChildCommand{.program = "bin/zenvar-tool"}).error().text(), "Invalid argument");
}

TEST(ChildProcess, FailuresToStartCarryTheSystemText) {
  testing::TempDir dir;
  EXPECT_EQ(ChildProcess::start(ChildCommand{.program = dir / "absent"}).error().text(), "No such file or directory");
  testing::write_file(dir / "not-a-program", "data");
  EXPECT_EQ(ChildProcess::start(ChildCommand{.program = dir / "not-a-program"}).error().text(), "Erişim izni yok.");
  EXPECT_EQ(ChildProcess::start(ChildCommand{.program = "/bin/true", .working_folder = dir / "absent"}).error().text(),
            "No such file or directory");
}

// The game leaves the launcher's session, and with it the process group that a terminal's Ctrl+C
// or hang-up reaches; a program run for the launcher's own work stays in both, to end with it.
TEST(ChildProcess, OnlyAProgramThatOutlivesTheLauncherRunsInASessionOfItsOwn) {
  for (const bool ends_with_launcher : {true, false}) {
    SCOPED_TRACE(ends_with_launcher);
    auto child = ChildProcess::start(
        ChildCommand{.program = "/bin/sleep", .arguments = {"60"}, .ends_with_launcher = ends_with_launcher});
    ASSERT_TRUE(child) << child.error().text();
    const pid_t id = static_cast<pid_t>(child->id());
    if (ends_with_launcher) {
      EXPECT_EQ(::getsid(id), ::getsid(0));
      EXPECT_EQ(::getpgid(id), ::getpgid(0));
    } else {
      EXPECT_EQ(::getsid(id), id);
      EXPECT_EQ(::getpgid(id), id);
    }
    ASSERT_TRUE(child->kill());
    EXPECT_EQ(child->wait(), (ExitStatus{.signalled = true, .value = SIGKILL}));
  }
}

// A stand-in launcher starts a program from a thread that ends at once, then is killed with
// SIGKILL: a program run for the launcher's own work goes with it, whichever thread started it;
// the game outlives it.
TEST(ChildProcess, AHelperDiesWithTheLauncherEvenByKillAndTheGameOutlivesIt) {
  for (const bool ends_with_launcher : {true, false}) {
    SCOPED_TRACE(ends_with_launcher);
    std::array<int, 2> report{};
    ASSERT_EQ(::pipe(report.data()), 0);
    const pid_t launcher = testing::fork_single_threaded();
    ASSERT_GE(launcher, 0);
    if (launcher == 0) {
      std::thread([&] {
        auto child = ChildProcess::start(
            ChildCommand{.program = "/bin/sleep", .arguments = {"60"}, .ends_with_launcher = ends_with_launcher});
        if (!child) ::_exit(2);
        const pid_t id = static_cast<pid_t>(child->id());
        if (::write(report[1], &id, sizeof id) != sizeof id) ::_exit(3);
      }).join();
      for (;;) ::pause();
    }
    ::close(report[1]);
    pid_t program = 0;
    const bool reported = ::read(report[0], &program, sizeof program) == sizeof program;
    ::close(report[0]);
    ASSERT_TRUE(reported);
    // The thread that started it has ended; the launcher has not.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(testing::process_runs(program));

    ASSERT_EQ(::kill(launcher, SIGKILL), 0);
    ASSERT_EQ(::waitpid(launcher, nullptr, 0), launcher);
    if (ends_with_launcher) {
      EXPECT_TRUE(testing::stops_running(program));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      EXPECT_TRUE(testing::process_runs(program));
      ::kill(program, SIGKILL);
    }
  }
}

TEST(RunCaptured, DrainsBothStreamsTogetherAndKeepsTheFirstMebibyteOfEach) {
  // Each stream is written past a pipe's capacity while the other is still open: reading one
  // after the other would block the child for good.
  auto run = run_captured(shell("head -c 200000 /dev/zero | tr '\\0' e >&2; head -c 1500000 /dev/zero | tr '\\0' o; "
                                "echo end >&2"),
                          std::chrono::seconds(20));
  ASSERT_TRUE(run) << run.error().text();
  ASSERT_TRUE(*run);
  EXPECT_TRUE((*run)->exit.success());
  EXPECT_EQ((*run)->standard_output, std::string(kCaptureLimit, 'o'));
  EXPECT_EQ((*run)->standard_error, std::string(200000, 'e') + "end\n");
}

TEST(RunCaptured, AChildPastTheLimitIsKilledAndGivesNothing) {
  const auto started = std::chrono::steady_clock::now();
  auto run = run_captured(shell("echo started; exec sleep 30"), std::chrono::milliseconds(200));
  ASSERT_TRUE(run) << run.error().text();
  EXPECT_FALSE(*run);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// Waits for a file that a detached program makes.
bool appears(const fs::path& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

TEST(ProgramOpener, HandsTheTargetUnchangedAsTheOnlyArgument) {
  testing::TempDir dir;
  // touch makes one file per argument: a target split at its blanks or read by a shell would
  // make other files than this one.
  const fs::path target = dir / "a b; touch c";
  ASSERT_TRUE(program_opener("/usr/bin/touch")(target.string()));
  ASSERT_TRUE(appears(target));
  EXPECT_EQ(testing::folder_names(dir.path()), std::vector<std::string>{"a b; touch c"});
}

TEST(ProgramOpener, AMissingOpenerIsSaidPlainly) {
  testing::TempDir dir;
  EXPECT_EQ(program_opener(dir / "xdg-open")("https://github.com/").error().text(), "Masaüstünün açma aracı (xdg-open) bulunamadı.");
  testing::write_file(dir / "not-a-program", "data");
  EXPECT_EQ(program_opener(dir / "not-a-program")("https://github.com/").error().text(), "Erişim izni yok.");
}

TEST(IsLink, SymbolicLinksAndSpecialFilesAreLinks) {
  testing::TempDir dir;
  testing::write_file(dir / "file", "x");
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "file", dir / "file-link");
  fs::create_directory_symlink(dir / "folder", dir / "folder-link");
  fs::create_symlink(dir / "absent", dir / "dangling");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);

  EXPECT_FALSE(is_link(dir / "file"));
  EXPECT_FALSE(is_link(dir / "folder"));
  EXPECT_FALSE(is_link(dir / "absent"));
  EXPECT_TRUE(is_link(dir / "file-link"));
  EXPECT_TRUE(is_link(dir / "folder-link"));
  EXPECT_TRUE(is_link(dir / "dangling"));
  EXPECT_TRUE(is_link(dir / "fifo"));
  EXPECT_TRUE(is_link("/dev/null"));
}

}  // namespace
}  // namespace zenvar::platform
