// A launcher killed in the middle of a write leaves a temporary file behind; the next start,
// under the data folder's lock, removes what the launcher's own writes leave and nothing else,
// and the records read as they were before the write. The writes run in a child process that is
// killed at the step that would publish the file.

#include "profiles/interrupted_writes.h"

#include <signal.h>
#include <sys/inotify.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <thread>

#include "foundation/files.h"
#include "foundation/uuid.h"
#include "profiles/backups.h"
#include "profiles/profile_folders.h"
#include "records/installation_records.h"
#include "records/settings_store.h"
#include "support/call_watch.h"
#include "support/single_threaded_fork.h"
#include "support/syscall_refusal.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::TempDir;
using testing::write_file;

// Runs the write in a child; gives how the child ended: a signal's number, or 100 + its code.
int run_in_child(const std::function<void()>& setup, const std::function<void()>& write) {
  const pid_t child = testing::fork_single_threaded();
  if (child == 0) {
    setup();
    write();
    ::_exit(0);
  }
  if (child < 0) return -1;
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : 100 + WEXITSTATUS(status);
}

// The child ends at its first rename: the temporary file is whole, the target not yet replaced.
void kill_at_first_rename() {
  using testing::kKillAtCall;
  if (!testing::refuse_syscalls({{SYS_rename, kKillAtCall, {}},
                                 {SYS_renameat, kKillAtCall, {}},
                                 {SYS_renameat2, kKillAtCall, {}}})) {
    ::_exit(2);
  }
}

// The child is killed as soon as a file whose name holds `part` appears in the folder.
void kill_when_created(const fs::path& folder, std::string part) {
  const int watch = ::inotify_init1(IN_CLOEXEC);
  if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0) ::_exit(3);
  std::thread([watch, part = std::move(part)] {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(watch, buffer, sizeof buffer);
      for (char* at = buffer; got > 0 && at < buffer + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->len > 0 && std::string_view(event->name).find(part) != std::string_view::npos) ::raise(SIGKILL);
        at += sizeof(inotify_event) + event->len;
      }
    }
  }).detach();
}

std::string temporary_name(std::string_view stem) { return std::string(stem) + "." + Uuid::random_v4().to_string() + ".tmp"; }

class InterruptedWrites : public ::testing::Test {
 protected:
  fs::path data() const { return dir_ / "data"; }

  TempDir dir_;
};

TEST_F(InterruptedWrites, ASettingsSaveKilledBeforeItsRenameKeepsTheOldStateAndItsTemporaryGoesAtTheNextStart) {
  State before;
  before.memory_mb = 2048;
  ASSERT_TRUE(write_settings_file(before, data(), write_profile_marker));
  State after = before;
  after.memory_mb = 6144;

  ASSERT_EQ(run_in_child(kill_at_first_rename, [&] { static_cast<void>(write_settings_file(after, data(), write_profile_marker)); }),
            SIGSYS);
  // The backup copy is replaced first: its temporary file is whole, and it is all that is new.
  std::vector<std::string> names = folder_names(data());
  std::erase(names, "settings.json");
  std::erase(names, "settings.json.bak");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(is_atomic_write_temporary(names[0]) && names[0].starts_with("settings.json.")) << names[0];
  EXPECT_EQ(load_settings(data())->state.memory_mb, 2048u);

  remove_interrupted_writes(data());
  EXPECT_EQ(folder_names(data()), (std::vector<std::string>{"settings.json", "settings.json.bak"}));
  ASSERT_TRUE(write_settings_file(after, data(), write_profile_marker));
  EXPECT_EQ(load_settings(data())->state.memory_mb, 6144u);
}

TEST_F(InterruptedWrites, AReceiptWriteKilledBeforeItsRenameLeavesNoTemporaryAfterTheNextStart) {
  const Combination combination{"1.21.4", Loader::Fabric, "0.16.10"};
  const fs::path receipt = install_receipt_path(data(), combination).value();
  const InstallReceipt first{combination, std::string(40, 'a'), {{"minecraft/versions/1.21.4/1.21.4.jar", std::string(40, 'b')}}};
  ASSERT_TRUE(write_atomic(receipt, serialize_install_receipt(first)));
  InstallReceipt second = first;
  second.files.push_back({"minecraft/libraries/a.jar", std::string(40, 'c')});

  ASSERT_EQ(run_in_child(kill_at_first_rename,
                         [&] { static_cast<void>(write_atomic(receipt, serialize_install_receipt(second))); }),
            SIGSYS);
  EXPECT_EQ(folder_names(receipt.parent_path()).size(), 2u);
  EXPECT_EQ(testing::read_file_text(receipt), serialize_install_receipt(first));

  remove_interrupted_writes(data());
  EXPECT_EQ(folder_names(receipt.parent_path()), std::vector<std::string>{receipt.filename()});
}

TEST_F(InterruptedWrites, ABackupKilledWhileTheZipIsWrittenIsNeverListedAndGoesAtTheNextStart) {
  Profile profile;
  profile.id = Uuid::random_v4();
  profile.name = "Hayatta Kalma";
  profile.version = "1.20.1";
  // Enough settings that compressing them takes a while: the kill lands in the middle.
  std::string noise(16 << 20, '\0');
  std::mt19937 random(7);
  std::ranges::generate(noise, [&] { return static_cast<char>(random()); });
  write_file(profile_game_dir(data(), profile) / "options.txt", noise);
  const fs::path folder = backups_dir(data(), profile);
  fs::create_directories(folder);

  ASSERT_EQ(run_in_child([&] { kill_when_created(folder, ".tmp."); },
                         [&] { static_cast<void>(backup_profile_settings(data(), profile)); }),
            SIGKILL);
  const std::vector<std::string> left = folder_names(folder);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(is_partial_backup_name(left[0])) << left[0];
  EXPECT_EQ(list_backups(data(), profile).value(), std::vector<fs::path>{});

  remove_interrupted_writes(data());
  EXPECT_EQ(folder_names(folder), std::vector<std::string>{});
  auto backup = backup_profile_settings(data(), profile);
  ASSERT_TRUE(backup && *backup) << (backup ? "" : backup.error().text());
  EXPECT_EQ(list_backups(data(), profile).value(), std::vector<fs::path>{**backup});
}

// Where the file system makes neither no-replace renames nor hard links, the finished zip is
// copied to its final name before its temporary file goes. A launcher killed at any step of that,
// or in the middle of the copy, leaves after the next start the whole backup, and the next
// backup is made.
TEST_F(InterruptedWrites, ABackupPublishedByCopyAndKilledAtAnyStepLeavesTheWholeBackup) {
  Profile profile;
  profile.id = Uuid::random_v4();
  profile.name = "Hayatta Kalma";
  profile.version = "1.20.1";
  write_file(profile_game_dir(data(), profile) / "options.txt", "fov:0.5\n");
  const fs::path folder = backups_dir(data(), profile);
  const std::vector<testing::SyscallRefusal> copying{{SYS_renameat2, EINVAL, std::pair{4U, RENAME_NOREPLACE}},
                                                     {SYS_link, EPERM, {}},
                                                     {SYS_linkat, EPERM, {}}};
  const auto back_up = [&]() -> Status {
    auto made = backup_profile_settings(data(), profile);
    if (!made) return std::unexpected(made.error());
    return {};
  };
  // After the next start: the backups listed, each with its manifest whole.
  const auto settled = [&](const std::string& moment) {
    remove_interrupted_writes(data());
    const auto listed = list_backups(data(), profile);
    EXPECT_TRUE(listed) << moment;
    if (!listed) return std::size_t{0};
    for (const fs::path& backup : *listed) EXPECT_TRUE(read_backup_manifest(backup)) << moment << backup;
    EXPECT_EQ(testing::folder_names(folder).size(), listed->size()) << moment;
    return listed->size();
  };

  // Each run starts from the same folders (the game folder made by a first backup), so that its
  // calls come in the same order.
  ASSERT_TRUE(back_up());
  fs::remove_all(folder.parent_path());
  const testing::WatchedRun whole = testing::run_watched(nullptr, copying, {}, back_up);
  ASSERT_EQ(whole.ended, 100) << whole.failure;
  EXPECT_EQ(settled("to the end"), 1u);
  const auto publishing =
      std::ranges::find_if(whole.calls, [](const testing::WatchedCall& call) { return call.path.ends_with(".zip"); });
  ASSERT_NE(publishing, whole.calls.end());
  for (auto at = static_cast<std::size_t>(publishing - whole.calls.begin()); at < whole.calls.size(); ++at) {
    const std::string moment = "killed at " + testing::describe(whole.calls[at]);
    fs::remove_all(folder.parent_path());  // each run makes the same calls as the first
    const testing::WatchedRun killed = testing::run_watched(nullptr, copying, {{at, testing::kKillAtCall}}, back_up);
    EXPECT_EQ(killed.ended, SIGKILL) << moment;
    // The archive was whole before its publication began: the next start finishes it.
    EXPECT_EQ(settled(moment), 1u) << moment;
    fs::remove_all(folder.parent_path());
    ASSERT_TRUE(back_up()) << moment;
    EXPECT_EQ(settled(moment), 1u);
  }

  // What a copy stopped half way leaves, or a power cut after it, which can bring the removed
  // temporary file back beside the whole zip: the next start finishes the move, and the backup
  // is whole under its name, nothing beside it.
  const std::pair<std::string, std::function<std::string(const std::string&)>> left[] = {
      {"in the middle of the copy", [](const std::string& zip) { return zip.substr(0, zip.size() / 2); }},
      {"before the copy's first write", [](const std::string&) { return std::string(); }},
      {"with the temporary file back beside the whole zip", [](const std::string& zip) { return zip; }},
  };
  for (const auto& [moment, published] : left) {
    fs::remove_all(folder.parent_path());
    const fs::path made = **backup_profile_settings(data(), profile);
    fs::path temporary = made;
    temporary.replace_extension(".tmp");
    fs::rename(made, temporary);
    const std::string zip = testing::read_file_text(temporary);
    write_file(made, published(zip));
    EXPECT_EQ(settled(moment), 1u);
    EXPECT_EQ(testing::read_file_text(made), zip) << moment;
    ASSERT_TRUE(back_up());
    EXPECT_EQ(settled(moment), 1u);
  }
}

// A backup's profile with one settings file, and the start's result in its backup folder.
class BackupPublication : public InterruptedWrites {
 protected:
  BackupPublication() {
    profile_.id = Uuid::random_v4();
    profile_.name = "Hayatta Kalma";
    profile_.version = "1.20.1";
    write_file(profile_game_dir(data(), profile_) / "options.txt", "fov:0.5\n");
  }
  fs::path folder() const { return backups_dir(data(), profile_); }
  Status back_up() {
    auto made = backup_profile_settings(data(), profile_);
    if (!made) return std::unexpected(made.error());
    return {};
  }
  // A backup whose publication by copy was stopped half way: the archive under its temporary
  // name, the start of its copy under the backup's. Gives the archive's bytes.
  std::string stopped_publication() {
    fs::remove_all(folder().parent_path());
    const fs::path made = **backup_profile_settings(data(), profile_);
    temporary_ = made;
    temporary_.replace_extension(".tmp");
    fs::rename(made, temporary_);
    const std::string zip = testing::read_file_text(temporary_);
    write_file(made, zip.substr(0, zip.size() / 2));
    return zip;
  }
  // After the next start: the one backup, whole (holding `zip` when given), nothing beside it.
  void start_leaves_one_whole_backup(const std::string& moment, const std::optional<std::string>& zip = std::nullopt) {
    remove_interrupted_writes(data());
    const auto listed = list_backups(data(), profile_);
    ASSERT_TRUE(listed && listed->size() == 1) << moment << ": " << testing::folder_names(folder()).size();
    EXPECT_TRUE(read_backup_manifest(listed->front())) << moment;
    if (zip) {
      EXPECT_EQ(testing::read_file_text(listed->front()), *zip) << moment;
    }
    EXPECT_EQ(testing::folder_names(folder()), std::vector<std::string>{listed->front().filename()}) << moment;
  }

  Profile profile_;
  fs::path temporary_;
};

// The final move of a backup's finished archive to its backup name fails (a disk error): in the
// backup's own write, or in the next start's finishing of a publication by copy that was
// stopped, after the start of the copy went. The archive stays under its temporary name, never
// listed, and the start after that publishes it.
TEST_F(BackupPublication, AFailedMoveKeepsTheArchiveForTheNextStart) {
  // The no-replace move that publishes a backup; the zip library's and the records' renames pass.
  const std::vector<testing::SyscallRefusal> moves_fail{{SYS_renameat2, EIO, std::pair{4U, RENAME_NOREPLACE}}};
  const testing::WatchedRun written = testing::run_watched(nullptr, moves_fail, {}, [&] { return back_up(); });
  EXPECT_EQ(written.ended, 101);
  const std::vector<std::string> left = testing::folder_names(folder());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(written.failure, file_error(EIO, folder() / left[0]).text());
  EXPECT_TRUE(left[0].ends_with(".tmp") && is_partial_backup_name(left[0])) << left[0];
  EXPECT_TRUE(read_backup_manifest(folder() / left[0]));
  EXPECT_EQ(list_backups(data(), profile_).value(), std::vector<fs::path>{});
  start_leaves_one_whole_backup("after the backup's failed move");

  const std::string zip = stopped_publication();
  const testing::WatchedRun recovered = testing::run_watched(nullptr, moves_fail, {}, [&] {
    remove_interrupted_writes(data());
    return Status{};
  });
  ASSERT_EQ(recovered.ended, 100);
  EXPECT_EQ(testing::folder_names(folder()), std::vector<std::string>{temporary_.filename()});
  EXPECT_EQ(testing::read_file_text(temporary_), zip);
  start_leaves_one_whole_backup("after the start's failed move", zip);
}

// The start's finishing of a publication stopped half way, killed at each of its steps, by
// rename or by copy: the start after it publishes the whole backup.
TEST_F(BackupPublication, AStartKilledWhileItFinishesAPublicationLosesNoBackup) {
  const auto start = [&] {
    remove_interrupted_writes(data());
    return Status{};
  };
  const std::pair<std::string, std::vector<testing::SyscallRefusal>> ways[] = {
      {"by rename", {}},
      {"by copy",
       {{SYS_renameat2, EINVAL, std::pair{4U, RENAME_NOREPLACE}}, {SYS_link, EPERM, {}}, {SYS_linkat, EPERM, {}}}},
  };
  for (const auto& [way, refusals] : ways) {
    std::string zip = stopped_publication();
    const testing::WatchedRun whole = testing::run_watched(nullptr, refusals, {}, start);
    ASSERT_EQ(whole.ended, 100) << way;
    start_leaves_one_whole_backup(way, zip);
    ASSERT_GE(whole.calls.size(), 2u) << way;
    for (std::size_t at = 0; at < whole.calls.size(); ++at) {
      const std::string moment = way + ", killed at " + testing::describe(whole.calls[at]);
      zip = stopped_publication();
      const testing::WatchedRun killed = testing::run_watched(nullptr, refusals, {{at, testing::kKillAtCall}}, start);
      EXPECT_EQ(killed.ended, SIGKILL) << moment;
      start_leaves_one_whole_backup(moment, zip);
    }
  }
}

TEST(PartialBackupNames, OnlyTheNamesOfABackupBeingWritten) {
  const std::string uuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
  const std::string stamp = "1700000000000000000";
  struct Case {
    std::string name;
    bool partial;
  };
  const Case cases[] = {
      {stamp + "-" + uuid + ".tmp", true},
      {stamp + "-" + uuid + ".tmp.aZ09xY", true},
      {stamp + "-" + uuid + ".zip", false},
      {stamp + "-" + uuid + ".tmp.aZ09x", false},
      {stamp + "-" + uuid + ".tmp.aZ09x!", false},
      {stamp + "-" + uuid + ".zip.aZ09xY", false},
      {"-" + uuid + ".tmp", false},
      {"17x-" + uuid + ".tmp", false},
      {stamp + "-0F8FAD5B-D9CB-469F-A165-70867728950E.tmp", false},
      {"options.tmp", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_partial_backup_name(c.name), c.partial) << c.name;
}

// What the start removes: the temporaries of the launcher's own writes, where it writes them.
// The player's files stay, those of the same form in the player's folders included.
TEST_F(InterruptedWrites, OnlyTheLaunchersOwnTemporariesInItsOwnFoldersAreRemoved) {
  const std::string backup_stem = "1700000000000000000-" + Uuid::random_v4().to_string();
  const fs::path instance = data() / "instances" / Uuid::random_v4().to_string();
  const fs::path client_mod = data() / "zclient" / "game";
  const std::vector<fs::path> removed = {
      data() / temporary_name("settings"),
      data() / temporary_name("settings.json"),
      data() / "minecraft" / temporary_name("verified-files"),
      data() / "minecraft" / "installations" / temporary_name("1.21.4-vanilla-none"),
      data() / "minecraft" / "forge" / temporary_name("forge-1.20.1-47.2.0"),
      data() / "skins" / temporary_name("name-alex"),
      instance / temporary_name(".zenvarlauncher-profile"),
      instance / temporary_name("mods.lock"),
      client_mod / temporary_name("bridge"),
      client_mod / "mods" / temporary_name("ZClient"),
      client_mod / "mods" / temporary_name("zclient"),
      client_mod / "mods" / temporary_name("ZenvarPerf-sodium"),
      data() / "backups" / Uuid::random_v4().to_string() / (backup_stem + ".tmp"),
      data() / "backups" / Uuid::random_v4().to_string() / (backup_stem + ".tmp.Qx81vZ"),
  };
  const std::vector<fs::path> kept = {
      data() / "settings.json",
      data() / ("settings." + Uuid::random_v4().to_string() + ".json"),
      data() / "notes.tmp",
      instance / temporary_name("options"),
      instance / "config" / temporary_name(".zenvarlauncher-profile"),
      instance / "mods" / temporary_name("sodium"),
      instance / "mods" / temporary_name("ZenvarPerf-sodium"),
      client_mod / "mods" / temporary_name("sodium"),
      client_mod / "mods" / temporary_name("zclient-extras"),
      data() / "instances" / temporary_name("mods.lock"),
      data() / "backups" / Uuid::random_v4().to_string() / (backup_stem + ".zip"),
  };
  for (const fs::path& file : removed) write_file(file, "x");
  for (const fs::path& file : kept) write_file(file, "x");
  // A folder named like a temporary file is not the launcher's.
  const fs::path folder = data() / temporary_name("settings");
  fs::create_directories(folder);

  remove_interrupted_writes(data());
  for (const fs::path& file : removed) EXPECT_FALSE(fs::exists(file)) << file;
  for (const fs::path& file : kept) EXPECT_TRUE(fs::exists(file)) << file;
  EXPECT_TRUE(fs::is_directory(folder));
}

}  // namespace
}  // namespace zenvar
