/*
 * Calls the profile workers directly, each with a job that holds the sending end of an event
 * channel, and then reads the events they left. Backup, restore and mod jobs may send Status texts
 * and close with Finished. A configured or copied profile is reported by a single ProfileInstalled
 * event that carries the profile or its error text. The temporary directory serves as the data
 * directory, so the tests can also check which files and folders a worker made, kept or deleted.
 */
#include "core/profile_jobs.h"

#include <gtest/gtest.h>

#include "job_events.h"
#include "support/fake_https_server.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::drain_events;
using testing::status_texts;
using testing::TempDir;

// Fields not set here keep their defaults. The fresh id gives each profile a folder of its own, so
// cases that share one data directory do not meet each other's files.
Profile custom_profile(std::string name = "Yaratıcı") {
  Profile profile;
  profile.id = Uuid::random_v4();
  profile.name = std::move(name);
  profile.version = "1.21.4";
  return profile;
}

class ProfileJobTest : public ::testing::Test {
 protected:
  // Spells out the path, data directory, "instances", then the id, instead of asking the core for
  // it, so a change of the layout on disk makes these tests fail.
  fs::path game_dir(const Profile& profile) const { return dir_ / "instances" / profile.id.to_string(); }
  std::vector<Event> settings_job(bool restore) {
    auto [sender, receiver] = make_event_channel();
    options_backup_worker(job::SettingsBackup{sender, dir_.path(), profile_, restore, nullptr});
    return drain_events(receiver);
  }
  // The profile the job reported, or its error text.
  std::expected<Profile, std::string> new_profile(const std::vector<Event>& events) {
    // EXPECT_EQ does not stop the function, so at(0) guards the next step: with no event it throws
    // instead of reading past the end. std::get throws as well if the event is of another type.
    EXPECT_EQ(events.size(), 1u);
    return std::get<event::ProfileInstalled>(events.at(0)).result;
  }

  TempDir dir_;
  Profile profile_ = custom_profile();
};

// The steps build on one another in the same data directory: a backup with nothing to save, a
// restore with no backup, a real backup, and a restore after the settings changed.
TEST_F(ProfileJobTest, BackupAndRestoreReportTheirTextThenFinish) {
  // No options.txt exists yet. That counts as success with a text of its own, and it leaves no
  // backup behind, which the failing restore below depends on.
  std::vector<Event> events = settings_job(false);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(status_texts(events),
            std::vector<std::string>{"Bu profil henüz oyun ayarı oluşturmamış. Kayıtları korunuyor."});
  EXPECT_TRUE(std::get<event::Finished>(events[1]).result);

  // Restoring with no backup at all fails without a status text.
  events = settings_job(true);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(std::get<event::Finished>(events[0]).result.error().empty());

  testing::write_file(game_dir(profile_) / "options.txt", "fov:0.5\n");
  events = settings_job(false);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(status_texts(events),
            std::vector<std::string>{"Profil ayarları yedeklendi. Son 10 farklı ayar yedeği saklanır."});
  EXPECT_TRUE(std::get<event::Finished>(events[1]).result);

  // The file now differs from the backup, so the restore has something to undo: the backup holds
  // 0.5, the file says 1.0, and 0.5 must come back. The restore also backs up the 1.0 it replaces,
  // and must not pick that one by mistake.
  testing::write_file(game_dir(profile_) / "options.txt", "fov:1.0\n");
  events = settings_job(true);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(status_texts(events), std::vector<std::string>{"Profilin son ayar yedeği geri yüklendi. Geri yükleme "
                                                           "öncesindeki ayarlar da yedeklendi."});
  EXPECT_TRUE(std::get<event::Finished>(events[1]).result);
  EXPECT_EQ(testing::read_file_text(game_dir(profile_) / "options.txt"), "fov:0.5\n");
}

TEST_F(ProfileJobTest, AModJobReportsThroughItsReporterAndEndsWithTheFullErrorText) {
  const CancelFlag cancel = make_cancel_flag();
  bool given_everything = false;
  auto [sender, receiver] = make_event_channel();
  // The worker does no mod work itself; it calls the function in the job with the data directory,
  // profile, cancel flag and a reporter. The function notes whether it got exactly the job's
  // values, reports once and then fails.
  mod_job_worker(job::ModJob{sender, dir_.path(), profile_,
                             [&](const fs::path& data_dir, const Profile& profile, const CancelFlag& flag,
                                 StatusReport report) -> Status {
                               given_everything = data_dir == dir_.path() && profile == profile_ && flag == cancel;
                               report("Modlar indiriliyor: 1 / 2");
                               return fail("Mod kurulamadı", Error("bağlantı koptu"));
                             },
                             cancel, nullptr});
  const std::vector<Event> events = drain_events(receiver);
  EXPECT_TRUE(given_everything);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(std::get<event::Status>(events[0]).text, "Modlar indiriliyor: 1 / 2");
  // Message and cause end up in one text, joined by a colon and a space, so the cause reaches the
  // user as well.
  EXPECT_EQ(std::get<event::Finished>(events[1]).result.error(), "Mod kurulamadı: bağlantı koptu");
}

TEST_F(ProfileJobTest, AConfiguredProfileGetsItsLoaderVersionDecidedAndItsFolderMade) {
  // The loader lists of the profile's game version.
  testing::FakeHttpsServer server;
  // Declared after the server, so it is destroyed first and the hooks never outlive the server
  // they point to.
  const testing::ScopedHttpTestHooks hooks(server);
  server.on("meta.fabricmc.net", "/v2/versions/loader/1.21.4",
            testing::Answer{.body = R"([{"loader":{"version":"0.16.10","stable":true}}])"});
  server.on("maven.neoforged.net", "/api/maven/versions/releases/net/neoforged/neoforge",
            testing::Answer{.body = R"({"versions":["21.4.9","21.4.10"]})"});
  struct Case {
    const char* name;
    Loader loader;
    std::optional<std::string> loader_version;
    std::expected<std::optional<std::string>, std::string> decided;  // the profile's version, or the error
  };
  // In the last column a bare nullopt means success without a loader version, not an error.
  // NeoForge 21.4.1 has the right numbers for Minecraft 1.21.4, but the server lists only 21.4.9
  // and 21.4.10, so it is refused.
  const Case cases[] = {
      {"vanilla", Loader::Vanilla, std::nullopt, std::nullopt},
      {"vanilla with a loader version", Loader::Vanilla, "0.16.9",
       std::unexpected("Vanilla için yükleyici sürümü verilmez.")},
      {"fabric", Loader::Fabric, std::nullopt, "0.16.10"},
      {"neoforge with a version", Loader::NeoForge, "21.4.9", "21.4.9"},
      {"neoforge with another version", Loader::NeoForge, "21.4.1",
       std::unexpected("NeoForge sürümü bu Minecraft sürümüyle uyumlu değil.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Profile profile = custom_profile();
    profile.loader = c.loader;
    profile.loader_version = c.loader_version;
    auto [sender, receiver] = make_event_channel();
    configured_profile_worker(job::ConfiguredProfile{sender, profile, dir_.path(), make_cancel_flag(), nullptr});
    const auto made = new_profile(drain_events(receiver));
    if (!c.decided) {
      EXPECT_EQ(made.error(), c.decided.error());
      // A refused loader version must not leave an empty game folder behind.
      EXPECT_FALSE(fs::exists(game_dir(profile)));
    } else {
      // The expected profile is the input with the loader version replaced, so the comparison also
      // shows that the id, name and game version came through unchanged.
      profile.loader_version = *c.decided;
      EXPECT_EQ(made, profile);
      EXPECT_TRUE(fs::is_directory(game_dir(profile) / "mods"));
    }
  }
}

TEST_F(ProfileJobTest, ACopyTakesTheTrimmedNameAndTheSourcesFiles) {
  // The file lies several folders deep under a name with a non-ASCII letter, so the copy has to
  // descend and keep such names.
  testing::write_file(game_dir(profile_) / "saves" / "Dünya" / "level.dat", "level");
  auto [sender, receiver] = make_event_channel();
  // The name arrives untrimmed because the CopyProfile command hands it on as typed.
  copy_profile_worker(job::CopyProfile{sender, dir_.path(), profile_, " \t Kopya \n", make_cancel_flag(), nullptr});
  const auto copy = new_profile(drain_events(receiver));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name, "Kopya");
  // A new id means a new folder; with the source's id, both profiles would share one.
  EXPECT_NE(copy->id, profile_.id);
  EXPECT_EQ(testing::read_file_text(game_dir(*copy) / "saves" / "Dünya" / "level.dat"), "level");
}

// When the result cannot be delivered, no list will ever name the new profile, so the worker has
// to delete the folder it made.
TEST_F(ProfileJobTest, ANewProfilesFolderGoesWhenTheCoreHasGone) {
  const Profile configured = custom_profile();
  struct Case {
    const char* name;
    std::function<void(EventSender)> run;
  };
  const Case cases[] = {
      {"configured",
       [&](EventSender sender) {
         configured_profile_worker(job::ConfiguredProfile{sender, configured, dir_.path(), make_cancel_flag(), nullptr});
       }},
      {"copy",
       [&](EventSender sender) {
         copy_profile_worker(job::CopyProfile{sender, dir_.path(), profile_, "Kopya", make_cancel_flag(), nullptr});
       }},
  };
  // Gives the copy something to copy and makes sure "instances" exists; directory_iterator would
  // throw on a missing folder.
  testing::write_file(game_dir(profile_) / "options.txt", "fov:0.5\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The optional lets the sender outlive the inner block, at whose end the receiver is
    // destroyed.
    std::optional<EventSender> sender;
    {
      auto [channel_sender, receiver] = make_event_channel();
      sender = channel_sender;
    }  // the core's receiving side is gone
    c.run(*sender);
    // Only the source profile's folder remains.
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(dir_ / "instances")) folders.push_back(entry.path());
    EXPECT_EQ(folders, std::vector<fs::path>{game_dir(profile_)});
  }
}

}  // namespace
}  // namespace zenvar
