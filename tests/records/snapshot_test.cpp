/*
 * Pins the JSON text that the record writers produce for the application state, state replies,
 * core events and the smaller replies, and checks how command arguments become enumerators. The
 * tests build a value in memory, serialize it and compare the result with literal text, so key
 * order, explicit nulls and variant spelling are part of what they guard. Small records are
 * compared whole; larger ones by prefix, suffix or a fragment. The text of an empty state is
 * shared by the state test and the reply test, which wraps it in a larger object.
 */
#include "records/snapshot.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "records/core_event.h"
#include "records/json/args.h"

namespace zenvar {
namespace {

// The compact text of a default AppState, in the order the writer emits the keys. The job comes
// last, which the suffix checks on the busy job depend on. The settings inside it are empty with a
// memory of 0; they do not take the 4096 that a default State has.
constexpr const char* kEmptyStateText =
    R"({"quick_profile":null,"accounts":[],"profiles":[],"selected_account":null,"selected_profile":null,)"
    R"("settings":{"microsoft_client_id":"","discord_client_id":"","java_path":"","memory_mb":0},"versions":[],)"
    R"("selected_version":null,"status":"","busy":false,"running":false,"game_ready":false,"load_failed":false,)"
    R"("lock_refusal":null,"java_status":null,"news_loading":false,"news_error":false,"job":null})";

// The id is a fixed literal, so its written form can be compared as text. The appearance is left
// alone, which is why the expected text shows an empty description and null images.
Profile quick_profile() {
  Profile profile;
  profile.kind = ProfileKind::Quick;
  profile.id = *Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e");
  profile.name = "Minecraft 1.21.4 · Fabric";
  profile.version = "1.21.4";
  profile.loader = Loader::Fabric;
  profile.loader_version = "0.16.10";
  return profile;
}

// The whole text is compared, so a key that is added, dropped, renamed or moved fails here.
// Optional values must appear as null instead of being left out.
TEST(AppStateRecord, EmptyStateWritesEveryKeyWithNulls) {
  EXPECT_EQ(serialize_app_state(AppState{}).value(), kEmptyStateText);
}

// A suffix is enough because the job is the final key: the first closing brace ends the job object
// and the second ends the state.
TEST(AppStateRecord, TheBusyJobNamesItsNumberAndTheVersionItInstalls) {
  AppState state;
  state.busy = true;
  state.job = BusyJob{.number = 7, .installing = "1.21.4"};
  EXPECT_TRUE(serialize_app_state(state).value().ends_with(R"(,"job":{"number":7,"installing":"1.21.4"}})"));
  // Without a version to install the key stays and its value becomes null.
  state.job = BusyJob{.number = 8, .installing = std::nullopt};
  EXPECT_TRUE(serialize_app_state(state).value().ends_with(R"(,"job":{"number":8,"installing":null}})"));
}

// The state is too large to compare whole, so fragments are searched for. A fragment that spans
// several neighbouring keys also checks their order.
TEST(AppStateRecord, QuickProfileVersionsAndJavaStatus) {
  AppState state;
  state.quick_profile = quick_profile();
  state.selected_profile = quick_profile().id;
  // The four values are written as id, url, sha1 and type, in that order.
  state.versions.push_back(ManifestVersion{"1.21.4", "https://piston-meta.mojang.com/v1/1.21.4.json", "ab12", "release"});
  state.selected_version = "1.21.4";
  state.status = "Hazır";
  state.java_status = JavaReady{21, "/opt/java/bin/java"};
  const std::string text = serialize_app_state(state).value();
  // The appearance comes before the kind and the id, and the text starts with it because the quick
  // profile is the first key of the state.
  EXPECT_TRUE(text.starts_with(R"({"quick_profile":{"appearance":{"description":"","icon":null,"background":null},)"
                               R"("kind":"Quick","id":"0f8fad5b-d9cb-469f-a165-70867728950e",)"))
      << text;
  EXPECT_NE(text.find(R"("profiles":[],"selected_account":null,"selected_profile":"0f8fad5b-d9cb-469f-a165-70867728950e")"),
            std::string::npos);
  EXPECT_NE(text.find(R"("versions":[{"id":"1.21.4","url":"https://piston-meta.mojang.com/v1/1.21.4.json","sha1":"ab12","type":"release"}],"selected_version":"1.21.4","status":"Hazır")"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("java_status":{"kind":"ready","major":21,"path":"/opt/java/bin/java"})"), std::string::npos);

  // The same state with the other alternative: the tag changes from ready to missing, and a reason
  // takes the place of the path.
  state.java_status = JavaMissing{8, "Java 8 bulunamadı."};
  EXPECT_NE(serialize_app_state(state).value().find(R"("java_status":{"kind":"missing","major":8,"reason":"Java 8 bulunamadı."})"),
            std::string::npos);
}

// A JSON text must be valid UTF-8, so a path with other bytes has no written form. The writer has
// to report that through its result instead of producing a damaged text.
TEST(AppStateRecord, AJavaPathThatIsNotUtf8FailsTheWrite) {
  AppState state;
  // The byte 0xFF never occurs in UTF-8. The slash after it ends the hex escape, so the escape is
  // exactly that one byte.
  state.java_status = JavaReady{17, std::filesystem::path("/opt/j\xff/bin/java")};
  auto text = serialize_app_state(state);
  ASSERT_FALSE(text);
  EXPECT_NE(text.error().text().find("invalid UTF-8"), std::string::npos) << text.error().text();
  // The reply contains the state, so a failure inside the state has to fail the whole reply.
  EXPECT_FALSE(serialize_state_reply(StateReply{state, std::nullopt}));
}

TEST(StateReplyRecord, NewsAndTheJobAreNullUnlessGiven) {
  // The state is nested in the reply with exactly the text it has on its own, so the expected
  // value is put together from the shared literal.
  EXPECT_EQ(serialize_state_reply(StateReply{}).value(),
            std::string(R"({"state":)") + kEmptyStateText + R"(,"news":null,"job":null})");
  StateReply with_news;
  // An empty list is not the same as no list: a list without articles is written as [], while an
  // unset one is written as null.
  with_news.news = std::vector<NewsArticle>{};
  EXPECT_TRUE(serialize_state_reply(with_news).value().ends_with(R"(,"news":[],"job":null})"));
  with_news.news->push_back(NewsArticle{"Başlık", "2026-12-01", "https://www.minecraft.net/a", std::nullopt});
  // The job of the reply is a bare number, unlike the job inside the state, which is an object
  // with a number and a version.
  with_news.job = 7;
  EXPECT_TRUE(serialize_state_reply(with_news).value().ends_with(
      R"(,"news":[{"title":"Başlık","date":"2026-12-01","url":"https://www.minecraft.net/a","image":null}],"job":7})"));
}

// Each event becomes an object with a kind and a result, inside an envelope of sequence, event,
// progress and job. Events that can fail wrap the result in Ok or Err, and a success without a
// value is Ok with null. Status, refreshed versions and the end of a job write their result
// directly.
TEST(CoreEventRecord, EventsAreWrittenWithKindAndResult) {
  Account account{*Uuid::parse("6fa459ea-ee8a-3ca4-894e-db77e160355e"), "Steve", "abc", AccountKind::Local};
  struct Case {
    Event event;
    std::optional<Progress> progress;
    std::string expected;
  };
  // The cases come in pairs where a distinction matters: Ok against Err for versions, progress
  // given against absent, and a job number of 4 against none. The job outcomes are covered one by
  // one, because their written names, such as needs_java, are separate from the enumerator names.
  const Case cases[] = {
      {event::Status{"Varlıklar indiriliyor: 3/10"}, Progress{3, 10},
       R"({"sequence":7,"event":{"kind":"status","result":"Varlıklar indiriliyor: 3/10"},"progress":{"current":3,"total":10},"job":null})"},
      {event::Status{"Hazır"}, std::nullopt, R"({"sequence":7,"event":{"kind":"status","result":"Hazır"},"progress":null,"job":null})"},
      {event::Versions{std::unexpected(std::string("ağ yok"))}, std::nullopt,
       R"({"sequence":7,"event":{"kind":"versions","result":{"Err":"ağ yok"}},"progress":null,"job":null})"},
      {event::Versions{std::vector<ManifestVersion>{{"1.20.1", "u", "s", "release"}}}, std::nullopt,
       R"({"sequence":7,"event":{"kind":"versions","result":{"Ok":[{"id":"1.20.1","url":"u","sha1":"s","type":"release"}]}},"progress":null,"job":null})"},
      {event::VersionsRefreshed{}, std::nullopt,
       R"({"sequence":7,"event":{"kind":"versions_refreshed","result":[]},"progress":null,"job":null})"},
      {event::AccountResult{account}, std::nullopt,
       R"({"sequence":7,"event":{"kind":"account","result":{"Ok":{"id":"6fa459ea-ee8a-3ca4-894e-db77e160355e","name":"Steve","uuid":"abc","kind":"Local"}}},"progress":null,"job":null})"},
      {event::Finished{}, std::nullopt, R"({"sequence":7,"event":{"kind":"finished","result":{"Ok":null}},"progress":null,"job":null})"},
      {event::JavaChecked{JavaMissing{21, "yok"}}, std::nullopt,
       R"({"sequence":7,"event":{"kind":"java_checked","result":{"Ok":{"kind":"missing","major":21,"reason":"yok"}}},"progress":null,"job":null})"},
      {event::JavaInstalled{std::unexpected(std::string("iptal"))}, std::nullopt,
       R"({"sequence":7,"event":{"kind":"java_installed","result":{"Err":"iptal"}},"progress":null,"job":null})"},
      {event::News{std::vector<NewsArticle>{}}, std::nullopt,
       R"({"sequence":7,"event":{"kind":"news","result":{"Ok":[]}},"progress":null,"job":null})"},
      {event::JobEnded{event::JobOutcome::Done, "Hazır"}, std::nullopt,
       R"({"sequence":7,"event":{"kind":"job_ended","result":{"outcome":"done","text":"Hazır"}},"progress":null,"job":null})"},
      {event::JobEnded{event::JobOutcome::Failed, "ağ yok"}, std::nullopt,
       R"({"sequence":7,"event":{"kind":"job_ended","result":{"outcome":"failed","text":"ağ yok"}},"progress":null,"job":null})"},
      {event::JobEnded{event::JobOutcome::Cancelled, "İşlem iptal edildi."}, std::nullopt,
       R"({"sequence":7,"event":{"kind":"job_ended","result":{"outcome":"cancelled","text":"İşlem iptal edildi."}},"progress":null,"job":null})"},
      {event::Status{"Hazır", 4}, std::nullopt,
       R"({"sequence":7,"event":{"kind":"status","result":"Hazır"},"progress":null,"job":4})"},
      {event::JobEnded{event::JobOutcome::Failed, "ağ yok", 4}, std::nullopt,
       R"({"sequence":7,"event":{"kind":"job_ended","result":{"outcome":"failed","text":"ağ yok"}},"progress":null,"job":4})"},
      {event::JobEnded{event::JobOutcome::NeedsJava, "yok"}, std::nullopt,
       R"({"sequence":7,"event":{"kind":"job_ended","result":{"outcome":"needs_java","text":"yok"}},"progress":null,"job":null})"},
  };
  for (const Case& c : cases) {
    // The message is built without a job number, so the 4 expected in two of the cases can come
    // only from the event itself.
    EXPECT_EQ(serialize_core_event(CoreEventMessage{7, c.event, c.progress}).value(), c.expected);
  }
}

// These four alternatives have no JSON form. The writer must answer with an error that names the
// variant, so that such an event is noticed when it reaches this point.
TEST(CoreEventRecord, InternalEventsCannotBeWritten) {
  // This one goes through the message writer, which has to pass on the error of the event; the
  // next three call the event writer directly.
  EXPECT_EQ(serialize_core_event(CoreEventMessage{1, event::SuggestStart{"1.21.4"}, std::nullopt}).error().text(),
            "the enum variant Event::SuggestStart cannot be serialized");
  EXPECT_EQ(write_event(event::QuickInstalled{quick_profile()}).error().text(),
            "the enum variant Event::QuickInstalled cannot be serialized");
  EXPECT_EQ(write_event(event::ProfileInstalled{quick_profile()}).error().text(),
            "the enum variant Event::ProfileInstalled cannot be serialized");
  EXPECT_EQ(write_event(event::Game{{GameNewsKind::Running, ""}}).error().text(),
            "the enum variant Event::Game cannot be serialized");
}

TEST(ReplyRecords, StatusesVotesServerStatusAndServerList) {
  // The id is parsed from upper case without hyphens and written in lower case with hyphens, so
  // the key does not depend on how the id was first spelled.
  EXPECT_EQ(serialize_profile_statuses({{*Uuid::parse("0F8FAD5BD9CB469FA16570867728950E"), ProfileStatus::UpdateAvailable}}),
            R"({"0f8fad5b-d9cb-469f-a165-70867728950e":"update_available"})");
  // The entries are given as zen-smp, other and come out as other, zen-smp: the keys are sorted. A
  // default vote has no rating, which is written as null and not as 0.
  EXPECT_EQ(serialize_votes({{"zen-smp", Vote{3, 1700000000, 5, true}}, {"other", Vote{}}}),
            R"({"other":{"votes":0,"last_vote":0,"rating":null,"favorite":false},"zen-smp":{"votes":3,"last_vote":1700000000,"rating":5,"favorite":true}})");
  EXPECT_EQ(serialize_votes({}), "{}");
  // A default status is offline, and each detail is null, so a reader can tell an unknown player
  // count from zero players.
  EXPECT_EQ(serialize_server_status(ServerStatus{}),
            R"({"online":false,"players":null,"max_players":null,"version":null,"motd":null,"favicon":null,"latency_ms":null})");

  // The port, website and discord are left unset to show them as null, while the unset versions
  // text is written as an empty string.
  Server server;
  server.id = "zen-smp";
  server.name = "Zen SMP";
  server.address = "play.example.org";
  server.country = "tr";
  server.languages = {"tr"};
  server.description = {{"en", "Survival"}, {"tr", "Hayatta kalma"}};
  EXPECT_EQ(serialize_server_list(ServerListReply{{server}, "bundled"}),
            R"({"servers":[{"id":"zen-smp","name":"Zen SMP","address":"play.example.org","port":null,"country":"tr",)"
            R"("languages":["tr"],"tags":[],"description":{"en":"Survival","tr":"Hayatta kalma"},"versions":"",)"
            R"("website":null,"discord":null,"sponsored":false,"featured":false}],"source":"bundled"})");
}

TEST(EnumerationArguments, FolderTargetAndProfileOperation) {
  // One object holds the good and the bad values. The key passed to the reader picks the case and
  // is also the name that appears in the error.
  const auto args = nlohmann::json::parse(R"({"target":"mods","upper":"Mods","number":3,"operation":"backup"})");
  EXPECT_EQ(json::read_argument<FolderTarget>(args, "open_folder", "target").value(), FolderTarget::Mods);
  // Variant names are matched with their case, so Mods is refused although mods is accepted. The
  // message lists the accepted names in a fixed order, so a new folder target has to be added here
  // as well.
  EXPECT_EQ(json::read_argument<FolderTarget>(args, "open_folder", "upper").error().text(),
            "invalid args `upper` for command `open_folder`: unknown variant `Mods`, expected one of `root`, "
            "`shared`, `profile`, `mods`, `shaderpacks`, `schematics`, `saves`, `resourcepacks`, `screenshots`, "
            "`logs`, `config`, `backups`, `zclient`");
  // A value of the wrong type and a key that is not there are both errors; neither falls back to a
  // default target.
  EXPECT_FALSE(json::read_argument<FolderTarget>(args, "open_folder", "number"));
  EXPECT_FALSE(json::read_argument<FolderTarget>(args, "open_folder", "absent"));
  EXPECT_EQ(json::read_argument<ProfileOperation>(args, "profile_action", "operation").value(), ProfileOperation::Backup);
}

}  // namespace
}  // namespace zenvar
