#include "platform/file_ops.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/call_watch.h"
#include "support/no_hard_links.h"
#include "support/syscall_refusal.h"
#include "support/temp_dir.h"

namespace zenvar::platform {
namespace {

namespace fs = std::filesystem;
using testing::CallAction;
using testing::kKillAtCall;
using testing::read_file_text;
using testing::SyscallRefusal;
using testing::TempDir;
using testing::WatchedCall;
using testing::WatchedRun;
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

TEST(RenameNoReplace, FallsBackToACopyWhereHardLinksAreRefusedToo) {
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

// The three ways a file is moved: with the no-replace flag, by a hard link where the flag is
// refused, and by a copy where hard links are refused too.
struct MoveWay {
  std::string name;
  std::vector<SyscallRefusal> refusals;
};

std::vector<MoveWay> move_ways() {
  std::vector<SyscallRefusal> last_resort = hard_links_refused();
  last_resort.push_back(flagged_rename_refused(EINVAL));
  return {{"the no-replace flag", {}},
          {"a hard link", {flagged_rename_refused(EINVAL)}},
          {"a copy", std::move(last_resort)}};
}

Status move(const fs::path& from, const fs::path& to) {
  if (auto moved = rename_no_replace(from, to); !moved) return fail(moved.error().message());
  return {};
}

bool names(const WatchedCall& call, const fs::path& path) { return call.path == path || call.to == path; }

// Where `calls` hold the first call that names `path`.
std::size_t first_call_naming(const std::vector<WatchedCall>& calls, const fs::path& path) {
  const auto found = std::ranges::find_if(calls, [&](const WatchedCall& call) { return names(call, path); });
  return static_cast<std::size_t>(found - calls.begin());
}

// Another program (a sync client, a file manager, the player) that writes the target at the last
// moment before a staged mod is moved there keeps its file: whichever call takes the name
// refuses it, and the staged file stays.
void expect_file_written_just_before_the_move_kept(const fs::path& root, const std::vector<SyscallRefusal>& refusals) {
  const fs::path from = root / ".mods-install-1" / "sodium.jar";
  const fs::path to = root / "mods" / "sodium.jar";
  const auto prepare = [&] {
    fs::remove(to);
    write_file(from, "staged jar");
    fs::create_directories(to.parent_path());
  };
  prepare();
  const WatchedRun whole = testing::run_watched(nullptr, refusals, {}, [&] { return move(from, to); });
  ASSERT_EQ(whole.ended, 100) << whole.failure;
  // The last call that names the target is the one that takes its name (the calls before it,
  // such as a hard link the file system refuses, leave it free).
  const auto last = std::ranges::find_if(whole.calls.rbegin(), whole.calls.rend(),
                                         [&](const WatchedCall& call) { return names(call, to); });
  ASSERT_NE(last, whole.calls.rend());
  const auto taking = static_cast<std::size_t>(whole.calls.rend() - last) - 1;

  prepare();
  const CallAction written_first{.index = taking, .error = testing::kLetCall, .first = [&] {
                                   write_file(to, "the player's own");
                                 }};
  const WatchedRun refused = testing::run_watched(nullptr, refusals, {written_first}, [&] { return move(from, to); });
  EXPECT_EQ(refused.ended, 101) << testing::describe(whole.calls[taking]);
  EXPECT_EQ(refused.failure, std::make_error_code(std::errc::file_exists).message());
  EXPECT_EQ(read_file_text(to), "the player's own");
  EXPECT_EQ(read_file_text(from), "staged jar");
}

TEST(RenameNoReplace, AFileWrittenJustBeforeTheMoveIsNeverReplaced) {
  for (const MoveWay& way : move_ways()) {
    SCOPED_TRACE(way.name);
    TempDir dir;
    expect_file_written_just_before_the_move_kept(dir.path(), way.refusals);
  }
}

// The same on a real file system without hard links (FAT, or exFAT through FUSE, where the
// no-replace flag is refused too), with the flag refused wherever the file system makes it.
TEST(RenameNoReplace, AFileWrittenJustBeforeTheMoveIsNeverReplacedWithoutHardLinks) {
  TempDir dir;
  const testing::NoHardLinks file_system(dir / "drive", dir / "drive.img");
  SCOPED_TRACE(file_system.where());
  std::vector<SyscallRefusal> refusals = file_system.refusals();
  refusals.push_back(flagged_rename_refused(EINVAL));
  expect_file_written_just_before_the_move_kept(dir / "drive" / "written", refusals);
  EXPECT_EQ(check_publishing(dir / "drive" / "moved"), "");
}

// A move by copy stopped at any of its steps (a kill -9, a power cut) leaves the source whole
// and, under the target's name, nothing or the start of the copy; undoing the move takes that
// away, and the move then goes through as if it had never begun.
TEST(RenameNoReplace, AMoveByCopyStoppedAtAnyStepIsUndoneAndMadeAgain) {
  TempDir dir;
  const fs::path from = dir / "staging" / "sodium.jar";
  const fs::path to = dir / "mods" / "sodium.jar";
  std::string content(600 * 1024, '\0');  // more than one piece of the copy
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 23);
  const auto prepare = [&] {
    fs::remove(to);
    write_file(from, content);
    fs::create_directories(to.parent_path());
  };
  const std::vector<SyscallRefusal> copying = move_ways().back().refusals;
  prepare();
  const WatchedRun whole = testing::run_watched(nullptr, copying, {}, [&] { return move(from, to); });
  ASSERT_EQ(whole.ended, 100) << whole.failure;
  const std::size_t creating = first_call_naming(whole.calls, to);
  const std::size_t removing = first_call_naming(whole.calls, from);
  ASSERT_LT(creating, removing);
  ASSERT_LT(removing, whole.calls.size());

  const auto with = [&](SyscallRefusal killed) {
    std::vector<SyscallRefusal> refusals{killed};
    refusals.insert(refusals.end(), copying.begin(), copying.end());
    return refusals;
  };
  // The watcher kills with SIGKILL; the kernel's filter kills at a call of a kind with SIGSYS.
  struct Moment {
    std::string name;
    std::vector<SyscallRefusal> refusals;
    std::vector<CallAction> actions;
    int signal;
    std::optional<std::string> left;  // what the target's name holds then
  };
  const Moment moments[] = {
      {"before the target is created", copying, {{creating, kKillAtCall}}, SIGKILL, std::nullopt},
      {"at the copy's first write", with({SYS_write, kKillAtCall, {}}), {}, SIGSYS, ""},
      {"once the copy is written", with({SYS_fsync, kKillAtCall, {}}), {}, SIGSYS, content},
      {"once the copy is durable, before the source goes", copying, {{removing, kKillAtCall}}, SIGKILL, content},
  };
  for (const Moment& moment : moments) {
    SCOPED_TRACE(moment.name);
    prepare();
    const WatchedRun killed =
        testing::run_watched(nullptr, moment.refusals, moment.actions, [&] { return move(from, to); });
    EXPECT_EQ(killed.ended, moment.signal) << killed.failure;
    EXPECT_EQ(read_file_text(from), content);
    const bool there = fs::exists(fs::symlink_status(to));
    EXPECT_EQ(there ? std::optional(read_file_text(to)) : std::nullopt, moment.left);
    EXPECT_EQ(is_copy_left_by_move(from, to), there);
    EXPECT_TRUE(undo_interrupted_move(from, to));
    EXPECT_FALSE(fs::exists(fs::symlink_status(to)));
    const WatchedRun again = testing::run_watched(nullptr, copying, {}, [&] { return move(from, to); });
    EXPECT_EQ(again.ended, 100) << again.failure;
    EXPECT_FALSE(fs::exists(fs::symlink_status(from)));
    EXPECT_EQ(read_file_text(to), content);
  }
}

// Only the start of the source (all of it included) is a copy that a stopped move left; a
// file of other content, a longer one, a second name of the source itself, a link or a folder
// is somebody's own and stays.
TEST(RenameNoReplace, OnlyTheStartOfTheSourceCountsAsACopyLeftByAMove) {
  TempDir dir;
  const fs::path from = dir / "staging" / "sodium.jar";
  const std::string content = "PK\x03\x04 the staged jar's bytes";
  write_file(from, content);
  const fs::path to = dir / "mods" / "sodium.jar";
  const std::pair<std::string, std::function<void()>> cases[] = {
      {"", [&] { write_file(to, ""); }},
      {"", [&] { write_file(to, content.substr(0, 9)); }},
      {"", [&] { write_file(to, content); }},
      {"other", [&] { write_file(to, "PK\x03\x04 the player's own"); }},
      {"other", [&] { write_file(to, content + "!"); }},
      {"other", [&] { fs::create_hard_link(from, to); }},
      {"other", [&] { fs::create_symlink(from, to); }},
      {"other", [&] { fs::create_directory(to); }},
  };
  for (const auto& [kept, make] : cases) {
    fs::remove_all(to);
    fs::create_directories(to.parent_path());
    make();
    const std::string made = fs::is_regular_file(fs::symlink_status(to)) ? read_file_text(to) : "(not a file)";
    SCOPED_TRACE(made);
    EXPECT_EQ(is_copy_left_by_move(from, to), kept.empty());
    EXPECT_TRUE(undo_interrupted_move(from, to));
    EXPECT_EQ(fs::exists(fs::symlink_status(to)), !kept.empty());
    EXPECT_EQ(read_file_text(from), content);
  }
}

// A move by copy that fails part way, whichever of its steps the system refuses (a write, the
// flush to the disk, the closing of the copy) or when its caller cannot record the copy, removes
// the copy it made and leaves the source whole.
TEST(RenameNoReplace, AMoveByCopyThatFailsPartWayLeavesNoCopy) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<SyscallRefusal> copying = move_ways().back().refusals;
  struct Failure {
    std::string name;
    std::optional<SyscallRefusal> refused;
    bool record_refused = false;
  };
  const Failure failures[] = {
      {"a refused write", SyscallRefusal{SYS_write, EIO, {}}},
      {"a refused flush", SyscallRefusal{SYS_fsync, EIO, {}}},
      {"a refused close", SyscallRefusal{SYS_close, EIO, {}}},
      {"a copy that cannot be recorded", std::nullopt, true},
  };
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.name);
    EXPECT_EXIT(
        {
          TempDir dir;
          const fs::path from = dir / "staging" / "sodium.jar";
          const fs::path to = dir / "mods" / "sodium.jar";
          write_file(from, "staged jar");
          fs::create_directories(to.parent_path());
          std::vector<SyscallRefusal> refusals = copying;
          if (failure.refused) refusals.insert(refusals.begin(), *failure.refused);
          if (!testing::refuse_syscalls(refusals)) std::_Exit(2);
          const CopyCreated refuse_record = [](const FileIdentity&) -> FileStatus {
            return std::unexpected(std::make_error_code(std::errc::no_space_on_device));
          };
          const auto moved = rename_no_replace(from, to, failure.record_refused ? refuse_record : CopyCreated());
          std::_Exit(!moved && !fs::exists(fs::symlink_status(to)) && fs::file_size(from) == 10 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// The copy is told to its caller, by its identity, before anything is written into it, and the
// moved file has that identity.
TEST(RenameNoReplace, AMoveByCopyTellsItsCopyBeforeWritingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TempDir dir;
        const fs::path from = dir / "sodium.tmp";
        const fs::path to = dir / "sodium.jar";
        write_file(from, "staged jar");
        if (!testing::refuse_syscalls(move_ways().back().refusals)) std::_Exit(2);
        std::optional<FileIdentity> told;
        bool empty_when_told = false;
        const auto moved = rename_no_replace(from, to, [&](const FileIdentity& copy) -> FileStatus {
          told = copy;
          empty_when_told = fs::file_size(to) == 0;
          return {};
        });
        std::_Exit(moved && told && empty_when_told && regular_file_identity(to) == told && !fs::exists(from) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A file system can give the copy's number to a file that another program puts under the
// target's name (a FUSE file system, or one mounted again): the undo of a failed move then finds
// the copy's identity there, but other bytes than the copy wrote, and leaves that file. Here the
// other program writes into the copy itself, which keeps its number on any file system.
TEST(RenameNoReplace, TheUndoOfAFailedMoveByCopyLeavesOtherBytesUnderTheCopysIdentity) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<SyscallRefusal> copying = move_ways().back().refusals;
  // Before anything is written into the copy: the caller's record of it is refused.
  EXPECT_EXIT(
      {
        TempDir dir;
        const fs::path from = dir / "sodium.tmp";
        const fs::path to = dir / "sodium.jar";
        write_file(from, "staged jar");
        if (!testing::refuse_syscalls(copying)) std::_Exit(2);
        const auto moved = rename_no_replace(from, to, [&](const FileIdentity&) -> FileStatus {
          write_file(to, "the player's own");
          return std::unexpected(std::make_error_code(std::errc::no_space_on_device));
        });
        std::_Exit(!moved && read_file_text(to) == "the player's own" && read_file_text(from) == "staged jar" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");

  // Once the whole copy is written: its flush to the disk is refused.
  TempDir dir;
  const fs::path from = dir / "sodium.tmp";
  const fs::path to = dir / "sodium.jar";
  const std::string content = "staged jar";
  std::vector<SyscallRefusal> refusals{{SYS_fsync, testing::kWatchCall, {}}};
  refusals.insert(refusals.end(), copying.begin(), copying.end());
  write_file(from, content);
  const WatchedRun whole = testing::run_watched(nullptr, refusals, {}, [&] { return move(from, to); });
  ASSERT_EQ(whole.ended, 100) << whole.failure;
  const auto flushing = std::ranges::find(whole.calls, static_cast<long>(SYS_fsync), &WatchedCall::number);
  ASSERT_NE(flushing, whole.calls.end());
  struct Other {
    std::string name;
    std::function<void()> put;
    std::string left;
  };
  const Other others[] = {
      {"other bytes of the copy's length", [&] { write_file(to, "the player"); }, "the player"},
      {"the copy emptied", [&] { fs::resize_file(to, 0); }, ""},
  };
  for (const Other& other : others) {
    SCOPED_TRACE(other.name);
    fs::remove(to);
    write_file(from, content);
    const CallAction put_there{
        .index = static_cast<std::size_t>(flushing - whole.calls.begin()), .error = EIO, .first = other.put};
    const WatchedRun failed = testing::run_watched(nullptr, refusals, {put_there}, [&] { return move(from, to); });
    EXPECT_EQ(failed.ended, 101) << failed.failure;
    EXPECT_EQ(failed.failure, std::make_error_code(std::errc::io_error).message());
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(to)));
    EXPECT_EQ(read_file_text(to), other.left);
    EXPECT_EQ(read_file_text(from), content);
  }
}

// Another program that replaces the copy after it was made durable, just before the source is
// removed, keeps its file, and the source stays: the move checks that the target is still its
// own copy before the source goes.
TEST(RenameNoReplace, TheSourceStaysWhenItsCopyWasReplacedBeforeItGoes) {
  TempDir dir;
  const fs::path from = dir / "staging" / "sodium.jar";
  const fs::path to = dir / "mods" / "sodium.jar";
  write_file(from, "staged jar");
  fs::create_directories(to.parent_path());
  // The opening of the target's folder to make the copy's name durable, the copy's last step.
  std::vector<SyscallRefusal> refusals{{SYS_openat, testing::kWatchCall, std::pair{2U, static_cast<std::uint32_t>(O_DIRECTORY)}}};
  const std::vector<SyscallRefusal> copying = move_ways().back().refusals;
  refusals.insert(refusals.end(), copying.begin(), copying.end());
  const WatchedRun whole = testing::run_watched(nullptr, refusals, {}, [&] { return move(from, to); });
  ASSERT_EQ(whole.ended, 100) << whole.failure;
  const auto syncing = std::ranges::find_if(whole.calls, [&](const WatchedCall& call) {
    return call.number == SYS_openat && call.path == to.parent_path().string();
  });
  ASSERT_NE(syncing, whole.calls.end());

  fs::rename(to, from);
  const CallAction replaced{.index = static_cast<std::size_t>(syncing - whole.calls.begin()),
                            .error = testing::kLetCall,
                            .first = [&] {
                              fs::remove(to);
                              write_file(to, "the player's own");
                            }};
  const WatchedRun refused = testing::run_watched(nullptr, refusals, {replaced}, [&] { return move(from, to); });
  EXPECT_EQ(refused.ended, 101);
  EXPECT_EQ(refused.failure, std::make_error_code(std::errc::file_exists).message());
  EXPECT_EQ(read_file_text(to), "the player's own");
  EXPECT_EQ(read_file_text(from), "staged jar");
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
