#include "profiles/backups.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <system_error>

#include "foundation/digest.h"
#include "profiles/backup_restore.h"
#include "profiles/backup_zip_fixture.h"
#include "profiles/profile_folders.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::read_file_text;
using testing::read_zip;
using testing::TempDir;
using testing::write_file;
using testing::write_zip;
using testing::ZipEntry;

// 2023-11-14 22:13:20 UTC; set back by days, a time stamp still has 19 digits.
constexpr std::int64_t kFirstStamp = 1'700'000'000'000'000'000;
constexpr std::int64_t kSecond = 1'000'000'000;

constexpr const char* kSettingsLink = "Ayar dosyası bağlantı içeriyor.";
constexpr const char* kConfigLink = "config klasörü bağlantı içeriyor.";
constexpr const char* kLinkBelowConfig = "Ayar klasöründe bağlantı var; yedekleme güvenli biçimde durduruldu.";
constexpr const char* kTooLarge = "Ayar yedeği 256 MB sınırını aşıyor. Dosyalarınız değiştirilmedi.";

Profile test_profile() {
  Profile profile;
  profile.id = *Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e");
  profile.name = "Hayatta Kalma";
  profile.version = "1.20.1";
  return profile;
}

std::chrono::system_clock::time_point at(std::int64_t nanoseconds) {
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(nanoseconds)));
}

// A clock that starts at `stamp` and moves one second on at every reading; the test can set it
// to any time in between.
BackupClock stepping_clock(std::int64_t& stamp) {
  return [&stamp] {
    const auto now = at(stamp);
    stamp += kSecond;
    return now;
  };
}

// The fingerprint computed from its definition, independently of the code under test.
std::string expected_fingerprint(const std::string& version, const std::vector<ZipEntry>& files) {
  std::string hashed = version;
  for (const ZipEntry& file : files) hashed += file.name + hex_digest(DigestAlgorithm::Sha256, file.content);
  return hex_digest(DigestAlgorithm::Sha256, hashed);
}

class SettingsBackup : public ::testing::Test {
 protected:
  TempDir dir;
  Profile profile = test_profile();
  fs::path game = profile_game_dir(dir.path(), profile);
  fs::path folder = backups_dir(dir.path(), profile);
  std::int64_t stamp = kFirstStamp;
  BackupClock clock = stepping_clock(stamp);

  Result<std::optional<fs::path>> backup() { return backup_profile_settings(dir.path(), profile, clock); }

  // Makes a new backup after changing options.txt, so that every call writes one.
  fs::path changed_backup(const std::string& options) {
    write_file(game / "options.txt", options);
    auto made = backup();
    EXPECT_TRUE(made && *made) << (made ? "nothing to back up" : made.error().text());
    return made && *made ? **made : fs::path();
  }
};

TEST(SettingsPaths, WhichPathsBelongToABackup) {
  for (const char* path : {"config/", "config/iris.properties", "config/a/b/c.json", "options.txt", "optionsof.txt",
                           "optionsshaders.txt", "options-1.txt", "hotbar.nbt", "servers.dat", "servers.dat_old",
                           "realms_persistence.json"}) {
    EXPECT_TRUE(is_settings_path(path)) << path;
  }
  for (const char* path : {"", "config", "Config/a.json", "Options.txt", "OPTIONS.TXT", "options.txt.bak",
                           "options", "saves/options.txt", "mods/config/a.json", "servers.dat2", "hotbar.NBT",
                           "logs/latest.log", "/config/a.json"}) {
    EXPECT_FALSE(is_settings_path(path)) << path;
  }
}

TEST(SettingsFingerprint, IsTheDigestOfVersionPathAndContentDigestWithNothingBetween) {
  TempDir dir;
  write_file(dir / "options.txt", "");
  // 1.20.1, options.txt and the SHA-256 of no bytes: 6 + 11 + 64 bytes.
  const std::string expected = hex_digest(
      DigestAlgorithm::Sha256, "1.20.1options.txte3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(settings_fingerprint(dir.path(), "1.20.1", {"options.txt"}).value(), expected);
}

// Linux allows names that neither a zip entry nor the manifest can carry faithfully: those
// settings files are left out and named in one status line, and the backup goes on with the
// rest. Every other name, a colon in it or not, is backed up and restored as it is.
TEST_F(SettingsBackup, NamesABackupCannotHoldAreLeftOutAndNamedTheRestIsKept) {
  struct Case {
    std::string name;  // below config/
    bool kept;
    std::string shown;  // as the notice names it
  };
  const Case cases[] = {
      {"caf\xE9.json", false, "config/caf\uFFFD.json"},
      {"a\\b.json", false, "config/a\\b.json"},
      {"server:25565.json", true, ""},
      {"two\nlines.json", true, ""},
      {std::string(255, 'n'), true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown.empty() ? c.name : c.shown);
    fs::remove_all(game);
    fs::remove_all(folder);
    write_file(game / "options.txt", "fov:70");
    write_file(game / "config" / c.name, "settings of a mod");
    std::vector<std::string> notices;
    auto made = backup_profile_settings(dir.path(), profile, clock,
                                        [&](const std::string& notice) { notices.push_back(notice); });
    ASSERT_TRUE(made && *made) << (made ? "nothing backed up" : made.error().text());
    auto manifest = read_backup_manifest(**made);
    ASSERT_TRUE(manifest) << manifest.error().text();
    if (c.kept) {
      EXPECT_EQ(manifest->files, (std::vector<std::string>{"config/" + c.name, "options.txt"}));
      EXPECT_TRUE(notices.empty());
      // What went into a backup comes back from it.
      write_file(game / "config" / c.name, "changed");
      ASSERT_TRUE(restore_profile_settings(dir.path(), profile, clock));
      EXPECT_EQ(read_file_text(game / "config" / c.name), "settings of a mod");
    } else {
      EXPECT_EQ(manifest->files, std::vector<std::string>{"options.txt"});
      EXPECT_EQ(notices, std::vector<std::string>{"Adı yedeğe yazılamayan ayar dosyaları yedeklenmedi: " + c.shown});
    }
  }
}

TEST_F(SettingsBackup, FirstBackupHoldsTheSettingsAndAnUnchangedSecondCallWritesNothing) {
  write_file(game / "options.txt", "fov:70\n");
  write_file(game / "optionsof.txt", "ofFogType:1\n");
  write_file(game / "hotbar.nbt", std::string("\x0a\x00\x00", 3));
  write_file(game / "config" / "a" / "b" / "c.json", "{}");
  write_file(game / "config" / "sodium-options.json", R"({"quality":1})");
  // None of these is a settings file.
  write_file(game / "Options.txt", "upper case");
  write_file(game / "OPTIONS.TXT", "upper case");
  write_file(game / "notes.txt", "mine");
  write_file(game / "saves" / "World" / "level.dat", "world");
  write_file(game / "mods" / "sodium.jar", "jar");
  fs::create_directories(game / "servers.dat");  // a folder with a settings name is skipped
  fs::create_symlink(game / "saves", game / "saves-link");  // links that are no settings are ignored

  auto first = backup();
  ASSERT_TRUE(first) << first.error().text();
  ASSERT_TRUE(first->has_value());
  const fs::path path = **first;
  EXPECT_EQ(path.parent_path(), dir / "backups" / "0f8fad5b-d9cb-469f-a165-70867728950e");
  const std::string name = path.filename().string();
  EXPECT_TRUE(name.starts_with(std::to_string(kFirstStamp) + "-")) << name;
  EXPECT_TRUE(name.ends_with(".zip")) << name;
  EXPECT_TRUE(Uuid::parse(name.substr(20, 36))) << name;
  EXPECT_EQ(name.size(), 19u + 1 + 36 + 4);
  EXPECT_EQ(read_file_text(game / ".zenvarlauncher-profile.json"), profile_marker_json(profile));

  const std::vector<ZipEntry> files{{"config/a/b/c.json", "{}"},
                                    {"config/sodium-options.json", R"({"quality":1})"},
                                    {"hotbar.nbt", std::string("\x0a\x00\x00", 3)},
                                    {"options.txt", "fov:70\n"},
                                    {"optionsof.txt", "ofFogType:1\n"}};
  const std::string fingerprint = expected_fingerprint("1.20.1", files);
  std::vector<std::string> paths;
  for (const ZipEntry& file : files) paths.push_back(file.name);
  std::vector<ZipEntry> expected{{".zenvarlauncher-backup.json",
                                  serialize_backup_manifest(BackupManifest{profile, fingerprint, paths})}};
  expected.insert(expected.end(), files.begin(), files.end());
  EXPECT_EQ(read_zip(path), expected);

  // Every entry is deflated and dated 1980-01-01 00:00:00, whatever the files' times.
  const auto records = testing::central_records(read_file_text(path));
  ASSERT_EQ(records.size(), expected.size());
  for (const auto& record : records) {
    EXPECT_EQ(record.method, 8) << record.name;
    EXPECT_EQ(record.dos_date, 0x0021) << record.name;
    EXPECT_EQ(record.dos_time, 0x0000) << record.name;
  }
  const auto manifest = read_backup_manifest(path);
  ASSERT_TRUE(manifest) << manifest.error().text();
  EXPECT_TRUE(manifest_matches(manifest, profile.id, fingerprint));
  EXPECT_FALSE(manifest_matches(manifest, Uuid::random_v4(), fingerprint));
  EXPECT_FALSE(manifest_matches(manifest, profile.id, std::string(64, '0')));

  auto second = backup();
  ASSERT_TRUE(second) << second.error().text();
  EXPECT_EQ(*second, path);
  EXPECT_EQ(folder_names(folder), std::vector<std::string>{name});
}

TEST_F(SettingsBackup, AChangedFileOrGameVersionMakesANewBackup) {
  const fs::path first = changed_backup("fov:70");

  write_file(game / "config" / "new.json", "{}");
  auto after_new_file = backup();
  ASSERT_TRUE(after_new_file && *after_new_file);
  EXPECT_NE(**after_new_file, first);

  // Only the game version differs: the fingerprint still changes.
  profile.version = "1.21";
  auto after_version = backup();
  ASSERT_TRUE(after_version && *after_version);
  EXPECT_NE(**after_version, **after_new_file);
  EXPECT_EQ(read_backup_manifest(**after_version)->profile.version, "1.21");

  // Settings back to the state of an older backup still make a new one: only the newest counts.
  fs::remove(game / "config" / "new.json");
  profile.version = "1.20.1";
  auto back_to_first = backup();
  ASSERT_TRUE(back_to_first && *back_to_first);
  EXPECT_NE(**back_to_first, first);
  EXPECT_EQ(list_backups(dir.path(), profile)->size(), 4u);
}

TEST_F(SettingsBackup, NoSettingsFilesMeansNothingToBackUp) {
  write_file(game / "saves" / "World" / "level.dat", "world");
  write_file(game / "Options.txt", "not a settings file");
  auto made = backup();
  ASSERT_TRUE(made) << made.error().text();
  EXPECT_FALSE(made->has_value());
  EXPECT_FALSE(fs::exists(dir / "backups"));
  EXPECT_TRUE(fs::is_directory(game / "config"));  // the game folder is made with its subfolders
}

TEST_F(SettingsBackup, LinksAmongTheSettingsStopTheBackupBeforeAnythingIsWritten) {
  TempDir outside;
  write_file(outside / "options.txt", "elsewhere");
  fs::create_directories(outside / "folder");
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* error;
  };
  const Case cases[] = {
      {"top-level file", [&](const fs::path& g) { fs::create_symlink(outside / "options.txt", g / "optionsof.txt"); },
       kSettingsLink},
      {"top-level link to a folder",
       [&](const fs::path& g) { fs::create_directory_symlink(outside / "folder", g / "servers.dat"); }, kSettingsLink},
      {"config folder",
       [&](const fs::path& g) {
         fs::remove_all(g / "config");
         fs::create_directory_symlink(outside / "folder", g / "config");
       },
       kConfigLink},
      {"file below config",
       [&](const fs::path& g) {
         fs::create_directories(g / "config" / "sub");
         fs::create_symlink(outside / "options.txt", g / "config" / "sub" / "x.json");
       },
       kLinkBelowConfig},
      {"folder below config",
       [&](const fs::path& g) { fs::create_directory_symlink(outside / "folder", g / "config" / "linked"); },
       kLinkBelowConfig},
      {"named pipe below config",
       [&](const fs::path& g) { ASSERT_EQ(::mkfifo((g / "config" / "pipe").c_str(), 0600), 0); }, kLinkBelowConfig},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data;
    const fs::path game_dir = create_game_dir(data.path(), profile).value();
    write_file(game_dir / "options.txt", "fov:70");
    c.make(game_dir);
    auto made = backup_profile_settings(data.path(), profile, clock);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().text(), c.error);
    EXPECT_FALSE(fs::exists(data / "backups"));
  }
  EXPECT_EQ(read_file_text(outside / "options.txt"), "elsewhere");
}

TEST_F(SettingsBackup, SettingsOfExactly256MebibytesAreBackedUpAndOneByteMoreIsRefused) {
  fs::create_directories(game);
  // Sparse files: the size counts, not the disk space.
  write_file(game / "options.txt", "");
  fs::resize_file(game / "options.txt", kSettingsBackupSizeLimit - 5);
  write_file(game / "config" / "x.json", "12345");
  auto at_limit = backup();
  ASSERT_TRUE(at_limit) << at_limit.error().text();
  EXPECT_TRUE(at_limit->has_value());

  write_file(game / "hotbar.nbt", "1");
  auto over_limit = backup();
  ASSERT_FALSE(over_limit);
  EXPECT_EQ(over_limit.error().text(), kTooLarge);
  EXPECT_EQ(list_backups(dir.path(), profile)->size(), 1u);
}

TEST_F(SettingsBackup, AManifestBeyondSixteenMebibytesIsRefusedBeforeAnythingIsWritten) {
  write_file(game / "options.txt", "fov:70");
  const std::string fingerprint(64, 'a');
  const std::vector<std::string> paths{"options.txt"};
  profile.appearance.background = "";
  const std::size_t base = backup_manifest_text(profile, fingerprint, paths)->size();
  profile.appearance.background = std::string(kBackupManifestReadLimit - base, 'b');
  EXPECT_TRUE(backup_manifest_text(profile, fingerprint, paths));

  profile.appearance.background->push_back('b');
  auto made = backup();
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().text(),
            "Ayar yedeğinin bilgi kaydı 16 MB sınırını aşıyor; yedek oluşturulmadı. Dosyalarınız değiştirilmedi.");
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(SettingsBackup, AFailedZipWriteNamesTheCauseAndPublishesNothing) {
  write_file(game / "options.txt", "fov:70");
  fs::create_directories(folder);
  const fs::path temporary = folder / "1-a.tmp";
  const fs::path final_path = folder / "1-a.zip";
  const std::string fingerprint(64, 'a');
  struct Case {
    std::vector<std::string> paths;
    std::string error;
  };
  const Case cases[] = {
      {{"options.txt", "optionsof.txt"},  // gone since it was listed
       "Ayar dosyası okunamadı: optionsof.txt: " + std::generic_category().message(ENOENT)},
      {{"config/../options.txt"}, "Ayar dosyası okunamadı: config/../options.txt: " +
                                      std::generic_category().message(EINVAL)},
  };
  fs::create_directories(game / "config");
  for (const Case& c : cases) {
    auto written = write_backup_zip(fingerprint, temporary, profile, c.paths, game, final_path);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().text(), c.error);
    EXPECT_TRUE(folder_names(folder).empty());
  }

  // The final name is never replaced, and the finished archive stays under its temporary name.
  write_file(final_path, "earlier");
  auto written = write_backup_zip(fingerprint, temporary, profile, {"options.txt"}, game, final_path);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().text(), std::generic_category().message(EEXIST) + ": " + final_path.string());
  EXPECT_EQ(read_file_text(final_path), "earlier");
  EXPECT_TRUE(read_backup_manifest(temporary));
}

// A profile's backup folder left as a link to a folder that is gone (a drive that is not
// plugged in): the backup, the listing and the restore say so and name the link, none of them
// reads it as a folder without backups, and nothing is created at the place it pointed to.
TEST_F(SettingsBackup, ABackupFolderThatIsALinkToNothingIsToldAsSuch) {
  write_file(game / "options.txt", "fov:70");
  fs::create_directories(folder.parent_path());
  fs::create_directory_symlink(dir / "moved away", folder);
  const std::string told = "Klasör olması gereken yerde hiçbir yeri göstermeyen bir bağlantı var: " + folder.string();
  auto made = backup();
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().text(), told);
  const auto listed = list_backups(dir.path(), profile);
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().text(), told);
  const Status restored = restore_profile_settings(dir.path(), profile);
  ASSERT_FALSE(restored);
  EXPECT_EQ(restored.error().text(), told);
  EXPECT_EQ(read_file_text(game / "options.txt"), "fov:70");
  EXPECT_FALSE(fs::exists(dir / "moved away"));
}

TEST_F(SettingsBackup, AClockBefore1970MakesNoBackup) {
  write_file(game / "options.txt", "fov:70");
  auto made = backup_profile_settings(dir.path(), profile, [] { return at(-kSecond); });
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().text(), "Sistem saati 1970 öncesini gösteriyor; yedek oluşturulmadı.");
  EXPECT_TRUE(folder_names(folder).empty());
}

TEST_F(SettingsBackup, RetentionKeepsTheNewestTenAndNeverTheNewBackupOrAnythingElse) {
  std::vector<fs::path> made;
  for (int i = 0; i < 10; ++i) made.push_back(changed_backup("fov:" + std::to_string(i)));
  // Files that are no backups are neither counted nor deleted.
  const std::string uuid = Uuid::random_v4().to_string();
  const std::set<std::string> others{"notes.txt", "abc-def.zip", "1-" + uuid + ".tmp", "2-" + uuid + ".zip",
                                     "3-" + uuid + ".zip"};
  write_file(folder / "notes.txt", "");
  write_file(folder / "abc-def.zip", "");
  write_file(folder / ("1-" + uuid + ".tmp"), "");
  fs::create_symlink(made.front(), folder / ("2-" + uuid + ".zip"));
  fs::create_directory(folder / ("3-" + uuid + ".zip"));

  const fs::path eleventh = changed_backup("fov:10");
  auto listed = list_backups(dir.path(), profile);
  ASSERT_TRUE(listed);
  std::vector<fs::path> expected(made.begin() + 1, made.end());
  expected.push_back(eleventh);
  EXPECT_EQ(*listed, expected);

  // The clock set back: the new backup's name sorts first, and it still survives.
  stamp = kFirstStamp - 1000 * kSecond;
  const fs::path set_back = changed_backup("fov:11");
  expected.erase(expected.begin());
  expected.insert(expected.begin(), set_back);
  EXPECT_EQ(list_backups(dir.path(), profile).value(), expected);
  for (const std::string& name : others) EXPECT_TRUE(fs::exists(fs::symlink_status(folder / name))) << name;
}

TEST_F(SettingsBackup, ListOnlyRegularFilesNamedLikeBackupsInNameOrder) {
  EXPECT_TRUE(list_backups(dir.path(), profile).value().empty());  // no backup folder

  const std::string uuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
  const std::vector<std::string> listed{
      "+5-" + uuid + ".zip",
      "0340282366920938463463374607431768211455-" + uuid + ".zip",  // the largest 128-bit number
      "1000000000000000000-" + uuid + ".zip",
      "1000000000000000001-0F8FAD5BD9CB469FA16570867728950E.zip",
      "1000000000000000002-{" + uuid + "}.zip",
      "1000000000000000003-urn:uuid:" + uuid + ".zip",
  };
  for (const std::string& name : listed) write_file(folder / name, "");
  for (const std::string& name : {"340282366920938463463374607431768211456-" + uuid + ".zip",  // 2^128
                                  "12-" + uuid + ".ZIP", "abc-" + uuid + ".zip", "-" + uuid + ".zip",
                                  "+-" + uuid + ".zip", std::string("12.zip"), "12-" + uuid + ".zip.tmp",
                                  "12-" + uuid + "x.zip"}) {
    write_file(folder / name, "");
  }
  // A link to a backup is not followed, and neither is a folder named like one listed.
  fs::create_symlink(folder / listed.front(), folder / ("0-" + uuid + ".zip"));
  fs::create_directory(folder / ("1-" + uuid + ".zip"));

  std::vector<fs::path> expected;
  for (const std::string& name : listed) expected.push_back(folder / name);
  EXPECT_EQ(list_backups(dir.path(), profile).value(), expected);
}

TEST_F(SettingsBackup, TheNewestManifestDecidesWhetherANewBackupIsNeeded) {
  write_file(game / "options.txt", "fov:70");
  const std::vector<ZipEntry> files{{"options.txt", "fov:70"}};
  const std::string fingerprint = expected_fingerprint("1.20.1", files);
  const std::string manifest = serialize_backup_manifest(BackupManifest{profile, fingerprint, {"options.txt"}});
  const std::string stale =
      serialize_backup_manifest(BackupManifest{profile, std::string(64, '0'), {"options.txt"}});
  const std::string uuid = Uuid::random_v4().to_string();

  // An older launcher's manifest name is read when the current one is absent.
  const fs::path older = folder / ("1-" + uuid + ".zip");
  write_zip(older, {{".zlauncher-backup.json", manifest}, files.front()});
  EXPECT_EQ(read_backup_manifest(older).value().fingerprint, fingerprint);
  EXPECT_EQ(backup().value(), older);

  // With both names the current one is read, here one that no longer matches.
  const fs::path both = folder / ("2-" + uuid + ".zip");
  write_zip(both, {{".zenvarlauncher-backup.json", stale}, {".zlauncher-backup.json", manifest}, files.front()});
  EXPECT_EQ(read_backup_manifest(both).value().fingerprint, std::string(64, '0'));
  auto after_stale = backup();
  ASSERT_TRUE(after_stale && *after_stale);
  EXPECT_NE(**after_stale, both);

  // A damaged newest backup never matches; it stays until the retention removes it.
  const fs::path damaged = folder / ("9-" + uuid + ".zip");
  write_file(damaged, "not a zip");
  EXPECT_FALSE(read_backup_manifest(damaged));
  stamp = 8;  // the new backup then sorts before the damaged one
  auto after_damaged = backup();
  ASSERT_TRUE(after_damaged && *after_damaged);
  EXPECT_NE(**after_damaged, **after_stale);
  EXPECT_TRUE(fs::exists(damaged));

  // A zip with neither manifest name fails to read with the zip reader's error.
  const fs::path bare = dir / "bare.zip";
  write_zip(bare, files);
  EXPECT_FALSE(read_backup_manifest(bare));
}

}  // namespace
}  // namespace zenvar
