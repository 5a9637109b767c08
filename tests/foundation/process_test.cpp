#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_links.h"
#include "platform/opener.h"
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
  EXPECT_EQ(spawn_detached(dir / "not-a-program", {}).error().text(), "Permission denied");
  EXPECT_EQ(spawn_detached("true", {}).error().text(), "Invalid argument");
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
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"a b; touch c"});
}

TEST(ProgramOpener, AMissingOpenerIsTheMissingWindowsFolder) {
  testing::TempDir dir;
  EXPECT_EQ(program_opener(dir / "xdg-open")("https://github.com/").error().text(), "Windows klasörü bulunamadı");
  testing::write_file(dir / "not-a-program", "data");
  EXPECT_EQ(program_opener(dir / "not-a-program")("https://github.com/").error().text(), "Permission denied");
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
