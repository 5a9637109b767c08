#include "platform/file_ops.h"

#include <sys/syscall.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "support/syscall_refusal.h"
#include "support/temp_dir.h"

namespace zenvar::platform {
namespace {

namespace fs = std::filesystem;
using testing::read_file_text;
using testing::SyscallRefusal;
using testing::TempDir;
using testing::write_file;

// The flagged rename refused as a file system without rename flags answers.
SyscallRefusal flagged_rename_refused(int error) { return {SYS_renameat2, error, std::pair{4U, RENAME_NOREPLACE}}; }
std::vector<SyscallRefusal> hard_links_refused() { return {{SYS_link, EPERM, {}}, {SYS_linkat, EPERM, {}}}; }

// What every publishing rename must do, whichever way it gets there: move a file or a folder to
// a free name, and refuse a name that is taken (a file, or even an empty folder) without
// touching either side. Gives the first broken promise, or nothing.
std::string check_publishing(const fs::path& root) {
  const fs::path temporary = root / "backup.tmp";
  const fs::path published = root / "backup.zip";
  write_file(temporary, "zip bytes");
  if (auto moved = rename_no_replace(temporary, published); !moved) return "file: " + moved.error().message();
  if (fs::exists(temporary) || read_file_text(published) != "zip bytes") return "file not moved";

  write_file(temporary, "newer");
  auto refused = rename_no_replace(temporary, published);
  if (refused || refused.error() != std::errc::file_exists) return "taken file name not refused";
  if (read_file_text(published) != "zip bytes" || read_file_text(temporary) != "newer") return "taken file touched";

  const fs::path copy = root / ".copy-1";
  write_file(copy / "saves" / "level.dat", "world");
  if (auto moved = rename_no_replace(copy, root / "profile"); !moved) return "folder: " + moved.error().message();
  if (read_file_text(root / "profile" / "saves" / "level.dat") != "world") return "folder not moved";

  write_file(copy / "options.txt", "x");
  fs::create_directory(root / "empty");
  auto refused_folder = rename_no_replace(copy, root / "empty");
  if (refused_folder || !fs::is_empty(root / "empty") || !fs::exists(copy / "options.txt")) {
    return "taken folder name not refused";
  }

  // Between folders, as a staged mod moves into the mods folder and a removed one out of it.
  const fs::path staged = root / ".mods-install-1" / "sodium.jar";
  write_file(staged, "jar");
  write_file(root / "mods" / "lithium.jar", "other");
  if (auto moved = rename_no_replace(staged, root / "mods" / "sodium.jar"); !moved) {
    return "file between folders: " + moved.error().message();
  }
  if (fs::exists(staged) || read_file_text(root / "mods" / "sodium.jar") != "jar") return "file not moved between folders";
  write_file(staged, "newer");
  auto refused_between = rename_no_replace(staged, root / "mods" / "lithium.jar");
  if (refused_between || refused_between.error() != std::errc::file_exists) return "taken name in another folder not refused";
  if (read_file_text(root / "mods" / "lithium.jar") != "other" || read_file_text(staged) != "newer") {
    return "taken name in another folder touched";
  }
  fs::create_directory(root / "instances");
  if (auto moved = rename_no_replace(copy, root / "instances" / "profile"); !moved) {
    return "folder between folders: " + moved.error().message();
  }
  if (read_file_text(root / "instances" / "profile" / "options.txt") != "x") return "folder not moved between folders";
  return {};
}

// Runs the check in a child process whose kernel refuses the given calls.
void expect_publishing_under(const std::vector<SyscallRefusal>& refusals) {
  EXPECT_EXIT(
      {
        TempDir dir;
        if (!testing::refuse_syscalls(refusals)) {
          std::fputs("seccomp filter not taken\n", stderr);
          std::_Exit(2);
        }
        const std::string broken = check_publishing(dir.path());
        std::fputs(broken.c_str(), stderr);
        std::exit(broken.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(RenameNoReplace, PublishesAndRefusesTakenNames) {
  TempDir dir;
  EXPECT_EQ(check_publishing(dir.path()), "");
}

TEST(RenameNoReplace, FallsBackToAHardLinkWhereRenameFlagsAreRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int error : {EINVAL, ENOSYS, EOPNOTSUPP}) {
    SCOPED_TRACE(std::strerror(error));
    expect_publishing_under({flagged_rename_refused(error)});
  }
}

TEST(RenameNoReplace, FallsBackToACheckedRenameWhereHardLinksAreRefusedToo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int error : {EINVAL, ENOSYS, EOPNOTSUPP}) {
    SCOPED_TRACE(std::strerror(error));
    std::vector<SyscallRefusal> refusals = hard_links_refused();
    refusals.push_back(flagged_rename_refused(error));
    expect_publishing_under(refusals);
  }
}

TEST(RenameNoReplace, OtherFailuresOfTheFlaggedRenameAreNotPapered) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TempDir dir;
        write_file(dir / "a.tmp", "x");
        if (!testing::refuse_syscalls({{SYS_renameat2, EACCES, std::pair{4U, RENAME_NOREPLACE}}})) std::_Exit(2);
        auto moved = rename_no_replace(dir / "a.tmp", dir / "a.zip");
        std::exit(!moved && moved.error() == std::errc::permission_denied && !fs::exists(dir / "a.zip") ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A real memory file system, where it is mounted.
TEST(RenameNoReplace, WorksOnTmpfs) {
  const fs::path shared_memory = "/dev/shm";
  std::error_code error;
  if (!fs::is_directory(shared_memory, error) || ::access(shared_memory.c_str(), W_OK) != 0) {
    GTEST_SKIP() << "no writable tmpfs at /dev/shm";
  }
  const fs::path root = shared_memory / ("zenvar-rename-" + std::to_string(::getpid()));
  fs::create_directory(root);
  const std::string broken = check_publishing(root);
  fs::remove_all(root, error);
  EXPECT_EQ(broken, "");
}

TEST(FileLock, TellsALockHeldElsewhereFromAFileThatCannotBeOpened) {
  TempDir dir;
  auto first = FileLock::try_exclusive(dir / "launcher.lock");
  ASSERT_TRUE(first);
  const auto second = FileLock::try_exclusive(dir / "launcher.lock");
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().reason, LockFailure::Reason::HeldElsewhere);
  EXPECT_EQ(second.error().error, std::errc::operation_would_block);

  fs::create_directory(dir / "a folder");
  const auto folder = FileLock::try_exclusive(dir / "a folder");
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().reason, LockFailure::Reason::OpenFailed);
  EXPECT_EQ(folder.error().error, std::errc::is_a_directory);
}

// The lock call itself refused (NFS without its lock service, a failing disk) is no holder.
TEST(FileLock, ALockTheFileSystemRefusesIsNotHeldElsewhere) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int error : {ENOLCK, EIO}) {
    SCOPED_TRACE(std::strerror(error));
    EXPECT_EXIT(
        {
          TempDir dir;
          if (!testing::refuse_syscalls({{SYS_flock, error, {}}})) std::_Exit(2);
          const auto lock = FileLock::try_exclusive(dir / "launcher.lock");
          std::exit(!lock && lock.error().reason == LockFailure::Reason::Refused && lock.error().error.value() == error
                        ? 0
                        : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace zenvar::platform
