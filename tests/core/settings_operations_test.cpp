/*
 * Acts on the core as the user interface would and checks what settings, launches and Java jobs
 * make of it. The Set actions put typed text into the app, and SaveSettings checks it and moves it
 * to app.records, or leaves the records alone and shows why in app.status. Launch and Java actions
 * set app.busy and queue a job, whose fields the tests read from neighbours. No job really runs:
 * tick hands in the event a finished job would send, and tests that go on without one clear busy
 * themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/action_fixture.h"
#include "core/job_start.h"
#include "foundation/text.h"

namespace zenvar::action_test {
namespace {

// The texts are spelled out here, so a changed wording in the core shows up as a failing test.
constexpr const char* kSaved = "Ayarlar kaydedildi.";
constexpr const char* kNotANumber = "Bellek miktarını MB cinsinden sayı olarak girin.";
constexpr const char* kOutOfRange = "Bellek 1024–32768 MB arasında olmalı.";
constexpr const char* kBadDiscordId = "Discord uygulama kimliği 17–20 rakamdan oluşmalıdır.";

class SettingsOperationsTest : public CoreActionTest {
 protected:
  SettingsOperationsTest() {
    // An empty file is enough, since the path check looks at the file and does not run it.
    testing::write_file(dir / "jdk" / "bin" / "java", "");
    java = (dir / "jdk" / "bin" / "java").string();
  }
  std::string java;
};

TEST_F(SettingsOperationsTest, MemoryText) {
  struct Case {
    const char* text;
    const char* status;
    std::uint32_t saved;
  };
  // A saved value of 0 marks a refused text. A leading plus is accepted but surrounding spaces are
  // not, unlike in the ids and the path below. 4294967296 is one more than 32 bits hold, so it
  // counts as no number, while 32769 is read and then found out of range.
  const Case cases[] = {
      {"+2048", kSaved, 2048},     {"1024", kSaved, 1024},        {"32768", kSaved, 32768},
      {" 2048", kNotANumber, 0},   {"2048 ", kNotANumber, 0},     {"2.048", kNotANumber, 0},
      {"-2048", kNotANumber, 0},   {"", kNotANumber, 0},          {"+", kNotANumber, 0},
      {"4294967296", kNotANumber, 0}, {"1023", kOutOfRange, 0},   {"32769", kOutOfRange, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Reset for each case, so a refused text must leave 4096 rather than a value an earlier case
    // saved.
    app.records.memory_mb = 4096;
    act(action::SetMemory{c.text});
    act(action::SaveSettings{});
    EXPECT_EQ(app.status, c.status);
    EXPECT_EQ(app.records.memory_mb, c.saved ? c.saved : 4096u);
  }
}

// The Java path and the Microsoft client id pass the settings store's own checks before they are
// stored, so a launch or a sign-in never starts from a value the settings save would refuse.
TEST_F(SettingsOperationsTest, TextsAreTrimmedAndCheckedBeforeTheyAreStored) {
  struct Case {
    const char* name;
    std::string discord;
    std::string java_path;
    std::string microsoft;
    const char* status;
  };
  // The filled case comes first, so the empty one after it also shows that stored values can be
  // cleared. 16 and 21 digits lie just outside the permitted 17 to 20. Each refused case has one
  // bad field, which makes clear whose check answers.
  const std::vector<Case> cases = {
      {"surrounding spaces", " 12345678901234567 ", " " + java + " ", " 0f5d2c1e-1111-4222-8333-444455556666\t",
       kSaved},
      {"empty ids and path", "", "", "", kSaved},
      {"16 digits", "1234567890123456", "", "", kBadDiscordId},
      {"21 digits", "123456789012345678901", "", "", kBadDiscordId},
      {"a letter", "1234567890123456a", "", "", kBadDiscordId},
      {"relative Java path", "", "jdk/bin/java", "", "Özel Java yolu yerel, mutlak bir java dosyası olmalı."},
      {"missing Java file", "", (dir / "nowhere" / "java").string(), "",
       "Özel Java yolu yerel, mutlak bir java dosyası olmalı."},
      {"client id no UUID", "", "", "abc", "Microsoft uygulama kimliği geçersiz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew in each round because an accepted case changes the records.
    const State before = app.records;
    act(action::SetDiscordClientId{c.discord});
    act(action::SetJavaPath{c.java_path});
    act(action::SetMicrosoftClientId{c.microsoft});
    act(action::SaveSettings{});
    EXPECT_EQ(app.status, c.status);
    if (std::string(c.status) == kSaved) {
      EXPECT_EQ(app.records.discord_client_id, trim_unicode_whitespace(c.discord));
      EXPECT_EQ(app.records.java_path, trim_unicode_whitespace(c.java_path));
      EXPECT_EQ(app.records.microsoft_client_id, trim_unicode_whitespace(c.microsoft));
      // Only the stored value is trimmed; the text field keeps what was typed, spaces included.
      EXPECT_EQ(app.discord_client_id_text, c.discord);
    } else {
      EXPECT_EQ(app.records, before);
    }
  }
}

TEST_F(SettingsOperationsTest, PresenceHearsOfAChangedIdOnly) {
  auto presence = std::make_shared<testing::FakePresenceChannel>();
  // The app and the test share the channel, so the test can still read what was sent.
  app.presence = presence;
  // The id is still the one the app started with, so this save has nothing to announce.
  act(action::SaveSettings{});
  EXPECT_TRUE(presence->sent_ids.empty());
  act(action::SetDiscordClientId{" 123456789012345678 "});
  act(action::SaveSettings{});
  // The typed text still has its spaces while the stored id is trimmed. A comparison with the raw
  // text would see a change here and send the id a second time.
  act(action::SaveSettings{});
  EXPECT_EQ(presence->sent_ids, std::vector<std::string>{"123456789012345678"});
}

TEST_F(SettingsOperationsTest, LaunchChecksConsumeTheServerTarget) {
  struct Case {
    const char* name;
    bool version;
    bool account;
    bool profile;
    const char* status;
  };
  const Case cases[] = {
      {"no version", false, true, true, "Bir sürüm seçin."},
      {"no account", true, false, true, "Önce bir hesap ve oyun profili oluşturup seçin."},
      {"no profile", true, true, false, "Önce bir hesap ve oyun profili oluşturup seçin."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the account and profile of the previous case, which would otherwise satisfy the very
    // check this case wants to fail.
    app.records = State{};
    if (c.account) listed_account("Steve", AccountKind::Local);
    if (c.profile) listed_profile("Ana", "1.21.4");
    app.selected_version = c.version ? std::optional(version("1.21.4")) : std::nullopt;
    app.server_target = ServerTarget{.address = "play.example.net", .port = 25565};
    act(action::LaunchGame{});
    EXPECT_EQ(app.status, c.status);
    // A refused launch drops the target too. If it stayed, a later launch meant without a server
    // would still join this one.
    EXPECT_EQ(app.server_target, std::nullopt);
    EXPECT_FALSE(app.busy);
    EXPECT_TRUE(neighbours.jobs.empty());
  }
}

TEST_F(SettingsOperationsTest, LaunchCarriesTheTargetAndTheJoinAddress) {
  struct Case {
    std::optional<ServerTarget> target;
    std::optional<std::string> join_address;
  };
  // The port is appended to the join address only when the target has one. Without it the address
  // stays bare, and the job's port stays empty too.
  const Case cases[] = {
      {ServerTarget{.address = "play.example.net", .port = 25570}, "play.example.net:25570"},
      {ServerTarget{.address = "play.example.net"}, "play.example.net"},
      {std::nullopt, std::nullopt},
  };
  const Account account = listed_account("Steve", AccountKind::Local);
  listed_profile("Ana", "1.21.4");
  app.selected_version = version("1.21.4");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.join_address.value_or("no target"));
    // The previous launch left busy set and no event ends it here. The next two flags are set to
    // true on purpose, so that finding them false afterwards is the launch's doing.
    app.busy = false;
    app.game_ready = true;
    app.zclient_launch = true;
    const CancelFlag previous = app.cancel_flag;
    app.server_target = c.target;
    act(action::LaunchGame{});
    EXPECT_EQ(app.join_address, c.join_address);
    EXPECT_EQ(app.join_pending, c.join_address.has_value());
    EXPECT_TRUE(app.busy);
    EXPECT_FALSE(app.game_ready);
    EXPECT_FALSE(app.zclient_launch);
    EXPECT_EQ(app.status, "Oyun hazırlanıyor… İlk indirme biraz zaman alabilir.");
    // Jobs pile up over the rounds, so the newest one is read, not the only one.
    const auto* launch = last_job<job::Launch>();
    ASSERT_NE(launch, nullptr);
    EXPECT_EQ(launch->join.has_value(), c.target.has_value());
    if (c.target) {
      EXPECT_EQ(launch->join, (JoinTarget{.host = c.target->address, .port = c.target->port}));
    }
    EXPECT_EQ(launch->records, app.records);
    EXPECT_EQ(launch->version, version("1.21.4"));
    // Each launch gets a new cancel flag, so cancelling an earlier launch cannot stop this one.
    // The app keeps the same flag as the job, which is how a later cancel reaches it.
    EXPECT_NE(launch->cancel, previous);
    EXPECT_EQ(launch->cancel, app.cancel_flag);
    EXPECT_FALSE(launch->zclient);
    EXPECT_FALSE(launch->install_only);
  }
}

TEST_F(SettingsOperationsTest, ClientModInstallKeepsTheTargetAndNeedsNoAccount) {
  // No account is listed, so success shows that installing alone does not ask for one. The game
  // version, however, has to be in the list.
  list_versions({"1.21.4"});
  app.server_target = ServerTarget{.address = "play.example.net"};
  act(action::StartZClient{.install_only = true});
  const auto* launch = last_job<job::Launch>();
  ASSERT_NE(launch, nullptr);
  EXPECT_TRUE(launch->zclient);
  EXPECT_TRUE(launch->install_only);
  EXPECT_EQ(launch->join, std::nullopt);
  EXPECT_TRUE(app.zclient_launch);
  // Installing joins no server, so the target is neither put in the job nor used up; it stays for
  // the launch that follows.
  EXPECT_EQ(app.server_target, (ServerTarget{.address = "play.example.net"}));
}

TEST_F(SettingsOperationsTest, ClientModPlayChecks) {
  app.server_target = ServerTarget{.address = "play.example.net"};
  act(action::StartZClient{.install_only = false});
  EXPECT_EQ(app.status, "Önce bir hesap ekleyip seçin.");
  // As with a plain launch, a refused play uses up the target.
  EXPECT_EQ(app.server_target, std::nullopt);

  listed_account("Steve", AccountKind::Local);
  // The client mod is played on 1.21.4, so a list with only 1.20.1 fails the version check once
  // the account check has passed.
  list_versions({"1.20.1"});
  act(action::StartZClient{.install_only = false});
  EXPECT_EQ(app.status, "Minecraft 1.21.4 sürüm listesinde bulunamadı; listeyi yenileyip tekrar deneyin.");
  EXPECT_TRUE(neighbours.jobs.empty());
}

TEST_F(SettingsOperationsTest, ClientModPlayDropsTheProfileAnOlderInstallationLinked) {
  listed_account("Steve", AccountKind::Local);
  const Profile kept = listed_profile("Kalan", "1.21.4");
  const Profile linked = listed_profile("ZClient", "1.21.4");
  // Makes the second profile the one an older installation had linked; playing must remove it from
  // the list.
  neighbours.zclient_link = linked.id;
  list_versions({"1.21.4"});
  app.server_target = ServerTarget{.address = "play.example.net", .port = 25566};
  act(action::StartZClient{.install_only = false});
  EXPECT_EQ(app.records.profiles, std::vector<Profile>{kept});
  EXPECT_EQ(app.records.selected_profile, kept.id);
  const auto* launch = last_job<job::Launch>();
  ASSERT_NE(launch, nullptr);
  // The job holds the records as they are after the removal, so the dropped profile does not
  // travel with it.
  EXPECT_EQ(launch->records, app.records);
  EXPECT_TRUE(launch->zclient);
  EXPECT_FALSE(launch->install_only);
  EXPECT_EQ(launch->join, (JoinTarget{.host = "play.example.net", .port = 25566}));
  EXPECT_EQ(app.join_address, "play.example.net:25566");
}

TEST_F(SettingsOperationsTest, JavaJobGetsTheSavedTrimmedPath) {
  act(action::CheckJava{});
  EXPECT_EQ(app.status, "Önce bir Minecraft sürümü seçin.");
  EXPECT_TRUE(neighbours.jobs.empty());

  app.selected_version = version("1.21.4");
  // No SaveSettings follows: installing Java stores the typed path itself, and both the job and
  // the records get it trimmed.
  act(action::SetJavaPath{"  " + java + " "});
  act(action::InstallJava{});
  EXPECT_EQ(app.status, "Seçilen sürüm için Java kurulumu hazırlanıyor…");
  const auto* java_job = last_job<job::Java>();
  ASSERT_NE(java_job, nullptr);
  EXPECT_EQ(java_job->java_path, java);
  EXPECT_EQ(app.records.java_path, java);
  EXPECT_TRUE(java_job->install);
  EXPECT_EQ(java_job->version, version("1.21.4"));
  EXPECT_TRUE(app.busy);

  // No event ends the install job here, so busy is cleared by hand before the next Java action.
  app.busy = false;
  act(action::CheckJava{});
  EXPECT_EQ(app.status, "Java uyumluluğu kontrol ediliyor…");
  ASSERT_NE(last_job<job::Java>(), nullptr);
  EXPECT_FALSE(last_job<job::Java>()->install);
}

TEST_F(SettingsOperationsTest, JavaResults) {
  const JavaStatus ready = JavaReady{.major = 21, .path = "/data/runtimes/java-21/bin/java"};
  app.records.java_path = java;
  app.java_path_text = java;
  app.busy = true;
  tick({event::JavaInstalled{ready}});
  EXPECT_FALSE(app.busy);
  EXPECT_EQ(app.status, "Java 21 hazır: /data/runtimes/java-21/bin/java. Oyuna Gir ile devam edebilirsiniz.");
  // A finished install empties the custom path in the records as well as in the text field, so the
  // two stay in step.
  EXPECT_EQ(app.records.java_path, "");
  EXPECT_EQ(app.java_path_text, "");
  EXPECT_EQ(app.java_status, ready);

  const JavaStatus missing = JavaMissing{.major = 17, .reason = "Java 17 bulunamadı."};
  tick({event::JavaChecked{missing}});
  EXPECT_EQ(app.status, "Java 17 bulunamadı. Ayarlar › Oyun › Java bölümünden seçim yapabilirsiniz.");
  EXPECT_EQ(app.java_status, missing);

  // A check that fails says nothing about Java itself, so its error is shown while the last known
  // result stays.
  tick({event::JavaChecked{std::unexpected(std::string("Java aranamadı: izin yok"))}});
  EXPECT_EQ(app.status, "Java aranamadı: izin yok");
  EXPECT_EQ(app.java_status, missing);
}

// The cleared path has to be saved before anything else changes. When that fails, the record, the
// text field and the Java status all stay as they were, although the install itself succeeded.
TEST_F(SettingsOperationsTest, JavaInstallWhoseSaveFailsChangesNoSetting) {
  app.records.java_path = java;
  app.java_path_text = java;
  break_saving();
  tick({event::JavaInstalled{JavaStatus{JavaReady{.major = 21, .path = "/x/java"}}}});
  EXPECT_TRUE(app.status.starts_with("Kaydedilemedi: ")) << app.status;
  EXPECT_EQ(app.records.java_path, java);
  EXPECT_EQ(app.java_path_text, java);
  EXPECT_EQ(app.java_status, std::nullopt);
}

// A job the system cannot start would leave busy set for good: nothing would ever clear it.
TEST_F(SettingsOperationsTest, RefusedThreadEndsTheOperationAtOnce) {
  neighbours.refuse_jobs = true;
  // Refreshing claims busy for itself, so a refused start has to release it again and say so in
  // the status.
  act(action::RefreshVersions{});
  EXPECT_FALSE(app.busy);
  EXPECT_EQ(app.status, kJobNotStartedText);

  // Jobs that run beside another operation leave that operation's busy alone.
  app.busy = true;
  app.running = true;
  // Fetching news has its own loading flag. A refused start resets that flag, but busy belongs to
  // the other operation and must stay set.
  act(action::FetchNews{});
  EXPECT_TRUE(app.busy);
  EXPECT_FALSE(app.news_loading);
  // With jobs still refused, handling a joined server must not clear busy either.
  tick({event::Game{{GameNewsKind::ServerJoined, "play.example.net"}}});
  EXPECT_TRUE(app.busy);
}

}  // namespace
}  // namespace zenvar::action_test
