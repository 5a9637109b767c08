#include "profiles/backup_restore.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <map>

#include "foundation/digest.h"
#include "foundation/files.h"
#include "profiles/backup_zip_fixture.h"
#include "profiles/profile_folders.h"
#include "support/syscall_refusal.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;

// Lets the process meet file permissions as an ordinary owner would: the capabilities that pass
// over them (which root has) leave its effective set. Nothing to do for a process without them.
bool drop_permission_override() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  data[0].effective &= ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH));
  return ::syscall(SYS_capset, &header, data) == 0;
}
using testing::read_file_text;
using testing::read_zip;
using testing::TempDir;
using testing::write_file;
using testing::write_zip;
using testing::ZipEntry;

constexpr std::int64_t kRestoreFirstStamp = 1'000'000'000'000'000'000;  // 2001-09-09, 19 digits
constexpr std::int64_t kRestoreSecond = 1'000'000'000;
constexpr const char* kIntegrityFailed = "Yedek bütünlük kontrolü başarısız; mevcut ayarlar değiştirilmedi.";
constexpr const char* kTargetLink = "Hedef ayar yolu bağlantı içeriyor.";

Profile test_profile(const char* id) {
  Profile profile;
  profile.id = *Uuid::parse(id);
  profile.name = "Yaratıcı";
  profile.version = "1.20.1";
  return profile;
}

std::string fingerprint_of(const std::string& version, const std::vector<ZipEntry>& files) {
  std::string hashed = version;
  for (const ZipEntry& file : files) hashed += file.name + hex_digest(DigestAlgorithm::Sha256, file.content);
  return hex_digest(DigestAlgorithm::Sha256, hashed);
}

// Every entry below a folder, links shown by their targets and not followed.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const std::string relative = it->path().lexically_relative(folder).string();
    if (it->is_symlink()) {
      entries[relative] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_regular_file()) {
      entries[relative] = read_file_text(it->path());
    } else {
      entries[relative] = "<folder>";
    }
  }
  return entries;
}

class SettingsRestore : public ::testing::Test {
 protected:
  TempDir dir;
  Profile profile = test_profile("0f8fad5b-d9cb-469f-a165-70867728950e");
  fs::path game = profile_game_dir(dir.path(), profile);
  fs::path folder = backups_dir(dir.path(), profile);
  std::int64_t stamp = kRestoreFirstStamp;

  BackupClock clock() {
    return [this] {
      const auto now = std::chrono::system_clock::time_point(
          std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(stamp)));
      stamp += kRestoreSecond;
      return now;
    };
  }
  Status restore() { return restore_profile_settings(dir.path(), profile, clock()); }

  // What was wrong with the newest backup, from a restore that failed on it: the failure itself
  // is the launcher's sentence naming that backup, whatever the cause's words.
  std::string failed_restore_cause() {
    const Status restored = restore();
    if (restored) return "no failure";
    const auto listed = list_backups(dir.path(), profile);
    const std::string newest = listed && !listed->empty() ? listed->back().filename().string() : "none";
    EXPECT_EQ(restored.error().message(), "Ayar yedeği " + newest + " geri yüklenemedi");
    return restored.error().cause() != nullptr ? restored.error().cause()->text() : "no cause";
  }

  // A backup written by hand as the profile's newest: a manifest naming `paths` with the given
  // fingerprint, then the entries.
  fs::path hand_made_backup(const std::vector<std::string>& paths, const std::string& fingerprint,
                            const std::vector<ZipEntry>& entries) {
    const fs::path path = folder / ("9000000000000000000-" + Uuid::random_v4().to_string() + ".zip");
    std::vector<ZipEntry> all{
        {".zenvarlauncher-backup.json", serialize_backup_manifest(BackupManifest{profile, fingerprint, paths})}};
    all.insert(all.end(), entries.begin(), entries.end());
    write_zip(path, all);
    return path;
  }
  fs::path hand_made_backup(const std::vector<ZipEntry>& files) {
    std::vector<std::string> paths;
    for (const ZipEntry& file : files) paths.push_back(file.name);
    return hand_made_backup(paths, fingerprint_of(profile.version, files), files);
  }
};

TEST_F(SettingsRestore, WithoutABackupThereIsNothingToRestore) {
  EXPECT_EQ(restore().error().text(), "Bu profil için ayar yedeği yok.");
  write_file(folder / "notes.txt", "");
  write_file(folder / "abc-def.zip", "");
  EXPECT_EQ(restore().error().text(), "Bu profil için ayar yedeği yok.");
}

// A backup folder that cannot be looked at may hold every backup: the restore reports the
// system's reason with the folder, never "no backup". Made honestly where the file system can:
// a file where a folder belongs on the way (ENOTDIR) and a link to itself (ELOOP).
TEST_F(SettingsRestore, AnUnreadableBackupFolderIsReportedNotTakenForNoBackup) {
  struct Case {
    const char* name;
    std::function<void()> make;
    int error;
  };
  const Case cases[] = {
      {"a file on the way", [&] { write_file(dir / "backups", "not a folder"); }, ENOTDIR},
      {"a link to itself",
       [&] {
         fs::create_directories(folder.parent_path());
         fs::create_symlink(folder.filename(), folder);
       },
       ELOOP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "backups");
    c.make();
    const auto listed = list_backups(dir.path(), profile);
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error().text(), file_error(c.error, folder).text());
    const auto restored = restore();
    ASSERT_FALSE(restored);
    EXPECT_EQ(restored.error().text(), file_error(c.error, folder).text());
  }
}

// The same where the folder's permissions or the disk refuse: no search permission on the backups
// folder, met by a process of this user without the capability to pass over permissions (so a
// test run as root meets them too), and a disk that answers the folder's look-up with EIO (the
// kernel refusing the calls that look a path up). Each runs in a child process.
TEST_F(SettingsRestore, ABackupFolderThatPermissionsOrTheDiskRefuseIsReported) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  write_file(game / "options.txt", "fov:70");
  ASSERT_TRUE(backup_profile_settings(dir.path(), profile, clock()).value());
  const fs::path backups = dir / "backups";

  EXPECT_EXIT(
      {
        fs::permissions(backups, fs::perms::none);
        if (!drop_permission_override()) std::_Exit(2);
        const std::string text = restore().error().text();
        fs::permissions(backups, fs::perms::owner_all);  // the child's folder can go again
        std::fputs(text.c_str(), stderr);
        std::exit(text == file_error(EACCES, folder).text() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");

  EXPECT_EXIT(
      {
        if (!testing::refuse_syscalls({{SYS_newfstatat, EIO, {}}, {SYS_statx, EIO, {}}, {SYS_stat, EIO, {}}})) {
          std::_Exit(2);
        }
        const std::string text = restore().error().text();
        std::fputs(text.c_str(), stderr);
        std::exit(text == file_error(EIO, folder).text() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");

  // The folder passes its look-up, but its names cannot be read: without read permission (mode
  // 0311), and on a disk that fails while it lists them. Either way it may hold every backup.
  const auto failure = [](const auto& result) { return result ? std::string("no failure") : result.error().text(); };
  EXPECT_EXIT(
      {
        fs::permissions(folder, fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_exec |
                                    fs::perms::others_exec);
        if (!drop_permission_override()) std::_Exit(2);
        const std::string listed = failure(list_backups(dir.path(), profile));
        const std::string restored = failure(restore());
        fs::permissions(folder, fs::perms::owner_all);
        std::fputs((listed + "\n" + restored).c_str(), stderr);
        const std::string expected = file_error(EACCES, folder).text();
        std::exit(listed == expected && restored == expected ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");

  EXPECT_EXIT(
      {
        if (!testing::refuse_syscalls({{SYS_getdents64, EIO, {}}, {SYS_getdents, EIO, {}}})) std::_Exit(2);
        const std::string listed = failure(list_backups(dir.path(), profile));
        std::fputs(listed.c_str(), stderr);
        // Without the exit handlers: a leak check there would list the process's threads.
        std::_Exit(listed == file_error(EIO, folder).text() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(SettingsRestore, RestoresTheNewestBackupAfterBackingUpTheCurrentSettings) {
  write_file(game / "options.txt", "fov:70");
  write_file(game / "config" / "sub" / "x.json", "X");
  ASSERT_TRUE(backup_profile_settings(dir.path(), profile, clock()).value());

  // Since then: the game version, a file and the folder of another have changed, a file is new.
  profile.version = "1.21";
  write_file(game / "options.txt", "fov:90");
  fs::remove_all(game / "config" / "sub");
  write_file(game / "config" / "new.json", "N");

  ASSERT_TRUE(restore()) << restore().error().text();
  EXPECT_EQ(read_file_text(game / "options.txt"), "fov:70");
  EXPECT_EQ(read_file_text(game / "config" / "sub" / "x.json"), "X");
  EXPECT_EQ(read_file_text(game / "config" / "new.json"), "N");  // not in the backup: left alone

  // The settings from before the restore were backed up first and are now the newest backup.
  auto backups = list_backups(dir.path(), profile);
  ASSERT_EQ(backups.value().size(), 2u);
  const auto newest = read_zip(backups->back());
  ASSERT_EQ(newest.size(), 3u);
  EXPECT_EQ(newest[1], (ZipEntry{"config/new.json", "N"}));
  EXPECT_EQ(newest[2], (ZipEntry{"options.txt", "fov:90"}));

  // So a second restore brings back the settings from before the first one.
  ASSERT_TRUE(restore());
  EXPECT_EQ(read_file_text(game / "options.txt"), "fov:90");
  EXPECT_EQ(read_file_text(game / "config" / "sub" / "x.json"), "X");
  EXPECT_EQ(list_backups(dir.path(), profile)->size(), 3u);
}

TEST_F(SettingsRestore, ABackupOfAnotherProfileIsRefused) {
  const Profile other = test_profile("7c9e6679-7425-40de-944b-e07fc1f90ae7");
  write_file(profile_game_dir(dir.path(), other) / "options.txt", "other");
  const fs::path theirs = backup_profile_settings(dir.path(), other, clock()).value().value();
  write_file(game / "options.txt", "mine");
  fs::create_directories(folder);
  fs::copy_file(theirs, folder / theirs.filename());

  EXPECT_EQ(failed_restore_cause(), "Yedek başka bir profile ait.");
  EXPECT_EQ(read_file_text(game / "options.txt"), "mine");
}

TEST_F(SettingsRestore, DamagedOrHandMadeBackupsChangeNothing) {
  using Make = std::function<void()>;
  struct Case {
    const char* name;
    Make make;
    const char* error;  // empty: the zip reader's own text, not pinned
  };
  const Case cases[] = {
      {"content changed after the backup, with a valid checksum",
       [this] {
         hand_made_backup({"options.txt"}, fingerprint_of("1.20.1", {{"options.txt", "fov:70"}}),
                            {{"options.txt", "fov:71"}});
       },
       kIntegrityFailed},
      {"manifest made for another version",
       [this] {
         hand_made_backup({"options.txt"}, fingerprint_of("1.21", {{"options.txt", "fov:70"}}),
                            {{"options.txt", "fov:70"}});
       },
       kIntegrityFailed},
      {"a file that is no settings file",
       [this] { hand_made_backup({{"options.txt", "a"}, {"saves/level.dat", "b"}}); },
       "Yedekte beklenmeyen dosya var."},
      {"a path leaving its folder",
       [this] { hand_made_backup({{"config/../options.txt", "a"}}); }, "Geçersiz indirme yolu"},
      {"a listed entry missing from the zip",
       [this] {
         hand_made_backup({"options.txt"}, fingerprint_of("1.20.1", {{"options.txt", "a"}}),
                            {{"optionsof.txt", "a"}});
       },
       ""},
      {"declared sizes beyond 256 MiB",
       [this] {
         const fs::path zip = hand_made_backup({{"config/a.json", "{}"}, {"options.txt", "fov:70"}});
         testing::set_declared_size(zip, "options.txt", kSettingsBackupSizeLimit - 1);
       },
       "Yedek çok büyük."},
      {"an entry larger than it declares",
       [this] {
         const fs::path zip = hand_made_backup({{"options.txt", std::string(100'000, 'x')}});
         testing::set_declared_size(zip, "options.txt", 10);
       },
       ""},
      {"a manifest that does not read",
       [this] {
         write_zip(folder / ("9-" + Uuid::random_v4().to_string() + ".zip"),
                   {{".zenvarlauncher-backup.json", R"({"fingerprint":"x","files":[]})"}});
       },
       "missing field `profile`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    write_file(game / "options.txt", "current");
    write_file(game / "config" / "a.json", "current");
    c.make();
    const auto game_before = snapshot(game);
    const auto backups_before = snapshot(folder);

    const std::string cause = failed_restore_cause();
    if (*c.error != '\0') {
      EXPECT_TRUE(cause.starts_with(c.error)) << cause;
    } else {
      EXPECT_FALSE(cause.empty());
      EXPECT_NE(cause, "no failure");
      EXPECT_NE(cause, kIntegrityFailed);
    }
    EXPECT_EQ(snapshot(game), game_before);
    EXPECT_EQ(snapshot(folder), backups_before);  // not even a backup of the current settings
  }
}

TEST_F(SettingsRestore, NoWriteGoesThroughALinkOnTheWayToATarget) {
  TempDir outside;
  struct Case {
    const char* name;
    std::vector<ZipEntry> files;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"linked config folder",
       {{"config/x.json", "restored"}},
       [&](const fs::path& g) {
         fs::remove_all(g / "config");
         fs::create_directory_symlink(outside.path(), g / "config");
       }},
      {"linked folder below config",
       {{"config/sub/x.json", "restored"}},
       [&](const fs::path& g) { fs::create_directory_symlink(outside.path(), g / "config" / "sub"); }},
      {"linked target file",
       {{"options.txt", "restored"}},
       [&](const fs::path& g) { fs::create_symlink(outside / "x.json", g / "options.txt"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir.path());
    write_file(outside / "x.json", "outside");
    fs::create_directories(game / "config");
    hand_made_backup(c.files);
    c.make(game);
    const auto game_before = snapshot(game);

    EXPECT_EQ(failed_restore_cause(), kTargetLink);
    EXPECT_EQ(read_file_text(outside / "x.json"), "outside");
    EXPECT_EQ(snapshot(game), game_before);
  }
}

TEST_F(SettingsRestore, AFailedBackupOfTheCurrentSettingsStopsTheRestore) {
  TempDir outside;
  write_file(outside / "optionsof.txt", "outside");
  hand_made_backup({{"options.txt", "restored"}});
  write_file(game / "options.txt", "current");
  fs::create_symlink(outside / "optionsof.txt", game / "optionsof.txt");

  EXPECT_EQ(failed_restore_cause(), "Ayar dosyası bağlantı içeriyor.");
  EXPECT_EQ(read_file_text(game / "options.txt"), "current");
}

}  // namespace
}  // namespace zenvar
