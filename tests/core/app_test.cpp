/*
 * Covers the App's start, its saves and the snapshot handed to the interface, using real files in
 * temporary folders. The start prepares the data folder, takes the instance lock and reads the
 * records, falling back to settings.json.bak when settings.json is unreadable. Each obstacle on
 * that path has its own status text, and load_failed then blocks later saves so that damaged files
 * survive. A successful save replaces the records and raises the revision; a failed one leaves
 * both alone and reports through the status.
 */
#include "core/app.h"

#include <sys/syscall.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "core/fake_neighbours.h"
#include "foundation/files.h"
#include "support/syscall_refusal.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

using testing::FakeNeighbours;
using testing::read_file_text;
using testing::TempDir;
using testing::write_file;

constexpr const char* kBackupNotice =
    "Profil ve hesap kayıtları kurtarma kopyasından okundu. Bozuk asıl dosya korunuyor.";
// Shown when a save is refused after a failed load; a known reason for that failure may follow it
// after a colon.
constexpr const char* kSaveRefused =
    "Ayar dosyası bozuk olduğu için değişiklik kaydedilmedi. Mevcut dosyayı kontrol edin.";

Profile make_profile(std::string name, ProfileKind kind) {
  Profile profile;
  profile.id = Uuid::random_v4();
  profile.name = std::move(name);
  profile.kind = kind;
  profile.version = "1.21.4";
  return profile;
}

// Collects the texts of the queued status events and skips other kinds, so a test can check what
// was announced and how often, not just the latest status.
std::vector<std::string> status_events(const App& app) {
  std::vector<std::string> texts;
  for (const auto& event : app.pending_events) {
    if (const auto* status = std::get_if<event::Status>(&event)) texts.push_back(status->text);
  }
  return texts;
}

TEST(LoadApp, FirstStartTakesTheLockAndQueuesNothing) {
  TempDir data;
  FakeNeighbours neighbours;
  // The folder is empty: having no settings file at all is a normal first start with default
  // values, not a load failure.
  App app = load_app(data.path(), neighbours);
  EXPECT_FALSE(app.load_failed);
  EXPECT_TRUE(app.instance_lock);
  EXPECT_FALSE(records_failed(app));
  EXPECT_EQ(app.status, "Sürüm listesi alınıyor…");
  EXPECT_EQ(build_snapshot(app).lock_refusal, std::nullopt);
  EXPECT_TRUE(app.pending_events.empty());
  EXPECT_EQ(app.memory_text, "4096");
  EXPECT_EQ(app.discord_client_id_text, "1302957718406629341");
  // The chat presence starts with the same client id that the settings form shows.
  EXPECT_EQ(neighbours.presence_started_with, "1302957718406629341");
  EXPECT_TRUE(std::filesystem::exists(data / "launcher.lock"));
}

TEST(LoadApp, ASecondInstanceShowsTheLockTextReadsTheRecordsAndSavesNothing) {
  TempDir data;
  State saved;
  saved.profiles.push_back(make_profile("Dünya", ProfileKind::Custom));
  write_file(data / "settings.json", serialize_state(saved));
  // The backup copy is read too, but the lock message stays the reason shown.
  write_file(data / "settings.json", "{ bozuk");
  write_file(data / "settings.json.bak", serialize_state(saved));

  // Holds the lock until the test ends, playing the part of the launcher that is already open.
  auto first = lock_instance(data.path());
  ASSERT_TRUE(first.has_value());
  FakeNeighbours neighbours;
  App app = load_app(data.path(), neighbours);
  EXPECT_EQ(app.status, "ZenvarLauncher bu veri klasörüyle zaten açık. Diğer pencereyi kapatın.");
  EXPECT_TRUE(app.load_failed);
  EXPECT_FALSE(app.instance_lock);
  // The interface shows only the refusal.
  EXPECT_EQ(build_snapshot(app).lock_refusal, LockRefusal::OtherWindow);
  // Presence belongs to the instance that owns the folder, so this one must not start it as well.
  EXPECT_FALSE(neighbours.presence_started_with.has_value());
  // Losing the lock does not stop the reading: the records come from the backup copy, although
  // load_failed is set.
  EXPECT_EQ(app.records, saved);
  EXPECT_TRUE(app.pending_events.empty());

  // Saves work on a copy, so a refused change leaves app.records as it was.
  State changed = clone_state(app.records);
  changed.memory_mb = 8192;
  EXPECT_FALSE(save_records(app, changed));
  EXPECT_EQ(app.status, kSaveRefused);
  EXPECT_EQ(app.revision, 0u);
  // The damaged file keeps its bytes, and the revision stays 0 because nothing was saved.
  EXPECT_EQ(read_file_text(data / "settings.json"), "{ bozuk");
}

// Every entry below a folder with its content ("<folder>" for a folder), to compare before and after.
std::map<std::string, std::string> folder_contents(const std::filesystem::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Keys are paths relative to the folder, so two results are equal when the same entries hold
    // the same content; an added, removed or rewritten file makes them differ.
    const std::string relative = entry.path().lexically_relative(folder).string();
    entries[relative] = entry.is_directory() ? "<folder>" : read_file_text(entry.path());
  }
  return entries;
}

// A file system that refuses the lock call itself (NFS without its lock service answers ENOLCK, a
// failing disk EIO) says nothing of another launcher: the start tells which folder cannot be
// locked, why, and what to do, the window shows that (not the other launcher's refusal), and
// nothing is written to the folder, not even the removal of a killed write's leftovers. Run in a
// child whose kernel refuses flock().
TEST(LoadApp, ALockTheFileSystemRefusesIsToldAsSuchAndNothingIsWritten) {
  // The threadsafe style starts the test program afresh for the child instead of continuing after
  // a bare fork. The refused system call stays in that child, so the parent can still lock files
  // in later tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int error : {ENOLCK, EIO}) {
    SCOPED_TRACE(std::strerror(error));
    // The child answers by exit code: 2 if flock could not be made to fail, 1 if a check failed, 0
    // if all held. Failed GoogleTest checks inside the child would not count in the parent, so
    // mismatches are gathered in one string and printed to stderr, which GoogleTest shows when the
    // code is not 0. The folder listing is taken before the load, so a lost .tmp leftover or a
    // rewritten settings file counts as a change. The empty pattern accepts any output.
    EXPECT_EXIT(
        {
          TempDir data;
          State saved;
          saved.profiles.push_back(make_profile("Dünya", ProfileKind::Custom));
          write_file(data / "settings.json", serialize_state(saved));
          write_file(data / "launcher.lock", "");
          // What a killed write left: only a launcher holding the lock may remove it.
          write_file(data / ("settings.json." + Uuid::random_v4().to_string() + ".tmp"), "half");
          const auto before = folder_contents(data.path());
          if (!testing::refuse_syscalls({{SYS_flock, error, {}}})) std::_Exit(2);

          FakeNeighbours neighbours;
          App app = load_app(data.path(), neighbours);
          std::string broken;
          const std::string expected = no_file_locks_text(data.path(), std::error_code(error, std::system_category()));
          if (app.status != expected) broken += "status: " + app.status + "\n";
          if (!app.load_failed || app.instance_lock || records_failed(app) != true) broken += "the load did not fail\n";
          if (build_snapshot(app).lock_refusal != LockRefusal::NoFileLocks) broken += "not shown as a lock refusal\n";
          if (neighbours.presence_started_with) broken += "chat presence started\n";
          if (app.records != saved) broken += "records not read\n";
          State changed = clone_state(app.records);
          changed.memory_mb = 8192;
          if (save_records(app, changed)) broken += "a save was written\n";
          if (folder_contents(data.path()) != before) broken += "the folder changed\n";
          std::fputs(broken.c_str(), stderr);
          std::exit(broken.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST(LockInstance, OnlyALockHeldElsewhereIsAnotherLauncher) {
  TempDir data;
  // The subfolder does not exist yet, so taking the lock also creates it.
  auto first = lock_instance(data / "data");
  ASSERT_TRUE(first) << first.error().text;
  // The same process is refused too: each call opens the lock file for itself, and flock treats
  // separate opens as rivals.
  const auto second = lock_instance(data / "data");
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().reason, InstanceLockFailure::Reason::OtherLauncher);
  EXPECT_EQ(second.error().text, kInstanceLockedText);
  // Releases the held lock through the expected's value; the next attempt succeeds even though the
  // lock file may still exist.
  first->reset();
  EXPECT_TRUE(lock_instance(data / "data"));

  // A lock file that cannot be opened is the folder's own fault, told by the system's reason.
  std::filesystem::create_directories(data / "other" / "launcher.lock");
  const auto unopened = lock_instance(data / "other");
  ASSERT_FALSE(unopened);
  EXPECT_EQ(unopened.error().reason, InstanceLockFailure::Reason::FolderUnusable);
  EXPECT_EQ(unopened.error().text, file_error(EISDIR, data / "other" / "launcher.lock").text());
}

TEST(LockInstance, TheFileSystemsRefusalNamesTheFolderTheReasonAndTheWayOut) {
  // The reason in our words where we have them, else the system's; in brackets without its stop.
  const std::pair<int, std::string_view> reasons[] = {
      {ENOLCK, "Dosya kilitleri kullanılamıyor"}, {EIO, "Giriş/çıkış hatası"}, {EINVAL, "Invalid argument"}};
  // The text is built from the path and the error code alone, so the folder need not exist. EINVAL
  // shows the fallback to the system's message.
  for (const auto& [error, reason] : reasons) {
    EXPECT_EQ(no_file_locks_text("/nfs/ev/.local/share/#ZenvarLauncher", std::error_code(error, std::system_category())),
              fmt::format("Veri klasörü kilitlenemiyor: /nfs/ev/.local/share/#ZenvarLauncher ({}). Veri klasörü "
                          "dosya kilitlerini destekleyen bir dosya sisteminde olmalı ya da ZENVARLAUNCHER_DATA_DIR ile "
                          "böyle bir yerde seçilmeli.",
                          reason));
  }
}

TEST(LoadApp, RecordsFromTheBackupCopyAreAnnouncedOnceAndSavesWork) {
  TempDir data;
  State saved;
  // Differs from the default of 4096, so the 6144 seen later can only have come from the backup
  // copy.
  saved.memory_mb = 6144;
  write_file(data / "settings.json", "{ bozuk");
  write_file(data / "settings.json.bak", serialize_state(saved));
  FakeNeighbours neighbours;
  App app = load_app(data.path(), neighbours);
  EXPECT_FALSE(app.load_failed);
  EXPECT_EQ(app.status, kBackupNotice);
  // Exactly one event: the notice is set as the status and queued once.
  EXPECT_EQ(status_events(app), std::vector<std::string>{kBackupNotice});
  EXPECT_EQ(app.memory_text, "6144");

  State changed = clone_state(app.records);
  changed.memory_mb = 8192;
  // A load from the backup counts as successful, so saving stays open, in contrast to the case
  // where both copies are damaged.
  EXPECT_TRUE(save_records(app, changed));
  // Recovering the records did not raise the revision; this save is the first to do so.
  EXPECT_EQ(app.revision, 1u);
  EXPECT_EQ(app.records.memory_mb, 8192u);
}

TEST(LoadApp, AFolderThatCannotBePreparedIsNeverLocked) {
  TempDir data;
  FakeNeighbours neighbours;
  // A nested error is shown as outer text, colon, inner text, which gives the status checked
  // below.
  neighbours.prepare_result = std::unexpected(Error("Veri klasörü taşınamadı", Error("Disk dolu")));
  App app = load_app(data.path(), neighbours);
  EXPECT_EQ(app.status, "Veri klasörü taşınamadı: Disk dolu");
  EXPECT_TRUE(app.load_failed);
  EXPECT_EQ(app.lock_refusal, std::nullopt);  // nobody else has the folder: its own failure shows
  // Preparation comes before locking, so a failure there must not leave a lock file in the folder.
  EXPECT_FALSE(std::filesystem::exists(data / "launcher.lock"));
}

TEST(LoadApp, UnreadableRecordsGiveTheEmptyStateAndTheirError) {
  TempDir data;
  write_file(data / "settings.json", "{ bozuk");
  write_file(data / "settings.json.bak", "yine bozuk");
  FakeNeighbours neighbours;
  App app = load_app(data.path(), neighbours);
  EXPECT_TRUE(app.load_failed);
  // The lock is held although the load failed: the folder belongs to this instance, and it is the
  // records that are at fault. lock_refusal therefore stays empty.
  EXPECT_TRUE(app.instance_lock);
  EXPECT_TRUE(records_failed(app));
  EXPECT_EQ(app.lock_refusal, std::nullopt);
  EXPECT_EQ(app.records, State{});
  EXPECT_FALSE(app.status.empty());
  // The exact error text is left open here; it must be present and must not be the ordinary start
  // text.
  EXPECT_NE(app.status, "Sürüm listesi alınıyor…");
  EXPECT_FALSE(neighbours.presence_started_with.has_value());
}

// A settings file that cannot be read, with no backup beside it: the start says which file to
// move out of the way, every refused save says it again, and the launcher removes nothing.
TEST(LoadApp, UnreadableRecordsWithoutABackupTellHowToStartAfreshAtEverySave) {
  TempDir data;
  // An empty file is not the same as a missing one: it exists but cannot be parsed, so the start
  // fails instead of using defaults.
  write_file(data / "settings.json", "");
  FakeNeighbours neighbours;
  App app = load_app(data.path(), neighbours);
  // The last part is taken from the parser's own error for empty text, so this expectation follows
  // its wording.
  const std::string reason =
      "Ayar dosyası okunamadı ve kurtarma kopyası yok; dosyalar korunuyor. Boş ayarlarla başlamak için " +
      (data / "settings.json").string() + " dosyasını yeniden adlandırın ya da kaldırın: " + parse_state("").error().text();
  EXPECT_TRUE(app.load_failed);
  EXPECT_EQ(app.status, reason);

  State changed = clone_state(app.records);
  changed.memory_mb = 8192;
  // The second attempt shows that the reason is kept from the load and not read back from the
  // status; otherwise the refusal text would be put in front of itself again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(save_records(app, changed));
    EXPECT_EQ(app.status, "Ayar dosyası bozuk olduğu için değişiklik kaydedilmedi. Mevcut dosyayı kontrol edin: " + reason);
  }
  EXPECT_EQ(read_file_text(data / "settings.json"), "");
  // No backup is made out of the unreadable file either, since that would later pass for a copy
  // worth restoring.
  EXPECT_FALSE(std::filesystem::exists(data / "settings.json.bak"));
}

TEST(SaveRecords, AFailedWriteKeepsTheRecordsAndTheRevision) {
  TempDir data;
  FakeNeighbours neighbours;
  App app = load_app(data.path(), neighbours);
  State first = clone_state(app.records);
  first.java_path = "/usr/bin/java";
  // A first save that works creates settings.json and gives a known state, revision 1 with
  // /usr/bin/java, to compare with after the failure.
  ASSERT_TRUE(save_records(app, first));
  ASSERT_EQ(app.revision, 1u);

  // settings.json replaced by a non-empty folder: the atomic rename cannot succeed.
  std::filesystem::remove(data / "settings.json");
  std::filesystem::create_directories(data / "settings.json" / "engel");
  State second = clone_state(app.records);
  second.java_path = "/opt/java";
  EXPECT_FALSE(save_records(app, second));
  EXPECT_EQ(app.revision, 1u);
  // The records in memory follow the file: they take the new value once the write has succeeded,
  // so the old path remains.
  EXPECT_EQ(app.records.java_path, "/usr/bin/java");
  EXPECT_TRUE(app.status.starts_with("Kaydedilemedi: ")) << app.status;
  // One event in total, which also shows that the earlier successful save queued no status.
  EXPECT_EQ(status_events(app), std::vector<std::string>{app.status});
}

TEST(BuildSnapshot, ListsCustomProfilesAndTheSavedSettings) {
  TempDir data;
  FakeNeighbours neighbours;
  App app = load_app(data.path(), neighbours);
  const Profile quick = make_profile("Hızlı", ProfileKind::Quick);
  const Profile custom = make_profile("Özel", ProfileKind::Custom);
  State records = clone_state(app.records);
  records.profiles = {quick, custom};
  // The quick profile is reported because it is the selected one; the end of the test selects the
  // custom profile to show the difference.
  records.selected_profile = quick.id;
  records.memory_mb = 2048;
  ASSERT_TRUE(save_records(app, records));
  // Typed but not saved. The snapshot takes its settings from the records, so it must report 2048
  // and not 9999.
  app.memory_text = "9999";
  app.selected_version = ManifestVersion{"1.21.4", "https://piston-meta.mojang.com/v1/1.21.4.json", "ab", "release"};

  AppState snapshot = build_snapshot(app);
  EXPECT_EQ(snapshot.quick_profile, quick);
  // The quick profile is left out of the list and has its own field, so it does not appear twice.
  EXPECT_EQ(snapshot.profiles, std::vector<Profile>{custom});
  EXPECT_EQ(snapshot.settings.memory_mb, 2048u);
  EXPECT_EQ(snapshot.selected_version, "1.21.4");

  records = clone_state(app.records);
  records.selected_profile = custom.id;
  ASSERT_TRUE(save_records(app, records));
  // The quick profile is still in the records, but it is no longer selected, and the snapshot
  // stops reporting it.
  EXPECT_EQ(build_snapshot(app).quick_profile, std::nullopt);
}

}  // namespace
}  // namespace zenvar
