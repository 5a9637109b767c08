/*
 * Calls job bodies directly on the test's thread, with a fake HTTPS server in place of the network
 * and a temporary data folder. The version list and news jobs answer through an event channel,
 * which is drained once the body has returned; the server lookup gives its result back as a value.
 * For the version list, the events are turned into short text lines, so that their order and
 * content are compared in one step.
 */
#include "core/job_workers.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "job_events.h"
#include "support/fake_https_server.h"
#include "support/temp_dir.h"
#include "synthetic_version.h"

namespace zenvar {
namespace {

using testing::Answer;
using testing::drain_events;
using testing::FakeHttpsServer;
using testing::ScopedHttpTestHooks;
using testing::TempDir;

// The fake server answers by host and path, so these two have to match what the job asks for.
constexpr const char* kManifestHost = "piston-meta.mojang.com";
constexpr const char* kManifestPath = "/mc/game/version_manifest_v2.json";

// The digest is one character repeated to the 40 hex digits of a SHA-1. Passing 'b' instead of 'a'
// gives a version that differs in its digest alone, with the same id and address.
ManifestVersion release(const std::string& id, char digest = 'a') {
  return ManifestVersion{id, "https://piston-meta.mojang.com/v1/packages/" + id + ".json", std::string(40, digest),
                         "release"};
}

// A manifest as Mojang writes it, with a snapshot the launcher's list leaves out.
std::string manifest_text(const std::vector<ManifestVersion>& versions) {
  nlohmann::json list = nlohmann::json::array();
  // Put first, so a reader that skipped the type check would show 25w14a at the head of the
  // described line.
  list.push_back({{"id", "25w14a"}, {"type", "snapshot"}, {"url", "https://piston-meta.mojang.com/s.json"},
                  {"sha1", std::string(40, 'c')}, {"releaseTime", "2025-04-01T00:00:00+00:00"}});
  for (const ManifestVersion& version : versions) {
    list.push_back({{"id", version.id}, {"type", version.type}, {"url", version.url}, {"sha1", version.sha1},
                    {"releaseTime", "2024-12-03T10:12:57+00:00"}});
  }
  // The first version passed counts as the latest release, so the list must not be empty: front on
  // an empty vector is undefined.
  return nlohmann::json{{"latest", {{"release", versions.front().id}}}, {"versions", list}}.dump(2);
}

// A space goes before each id, so the result can be joined to a word: 1.21.4 and 1.20.1 after
// "versions" give "versions 1.21.4 1.20.1".
std::string ids(const std::vector<ManifestVersion>& versions) {
  std::string text;
  for (const ManifestVersion& version : versions) text += " " + version.id;
  return text;
}

// What the version list sent, one line per event.
std::vector<std::string> describe(const std::vector<Event>& events) {
  std::vector<std::string> lines;
  for (const Event& event : events) {
    if (const auto* versions = std::get_if<event::Versions>(&event)) {
      lines.push_back(versions->result ? "versions" + ids(*versions->result) : "versions error");
    } else if (const auto* refreshed = std::get_if<event::VersionsRefreshed>(&event)) {
      lines.push_back("refreshed" + ids(refreshed->versions));
    } else if (std::holds_alternative<event::SuggestStart>(event)) {
      lines.push_back("suggest");
    } else {
      // An event of another kind gets a line of its own, so an unexpected one breaks the
      // comparison instead of being lost.
      lines.push_back("other");
    }
  }
  return lines;
}

// Each run has its own channel and returns only its own events. The folder and the server's
// answers stay from one run to the next within a test, so a test can run the job, change one thing
// and run it again.
class VersionListTest : public ::testing::Test {
 protected:
  std::vector<Event> run(std::vector<Profile> profiles = {}) {
    auto [sender, receiver] = make_event_channel();
    quick_start_worker(job::VersionList{sender, dir_.path(), std::move(profiles), nullptr});
    return drain_events(receiver);
  }
  void serve(const std::vector<ManifestVersion>& versions) {
    // The case table calls this after go_offline for the same address, so it relies on the newest
    // answer replacing the one before.
    server_.on(kManifestHost, kManifestPath,
               Answer{.headers = {{"Content-Type", "application/json"}}, .body = manifest_text(versions)});
  }
  // Offline here means that the service answers with an error status, not that the connection
  // fails.
  void go_offline() { server_.on(kManifestHost, kManifestPath, Answer{.status = 503}); }
  void cache(const std::vector<ManifestVersion>& versions) {
    // The cache holds the same text as the service sends, so cached and online lists built from
    // equal versions are equal.
    testing::write_file(dir_ / "version-manifest.json", manifest_text(versions));
  }

  TempDir dir_;
  FakeHttpsServer server_;
  // Holds on to the server, so it has to come after it here and be destroyed before it.
  ScopedHttpTestHooks hooks_{server_};
};

TEST_F(VersionListTest, TheCachedListGoesFirstAndAChangedListFollowsIt) {
  const std::vector<ManifestVersion> listed{release("1.21.4"), release("1.20.1")};
  const std::vector<ManifestVersion> added{release("1.21.5"), release("1.21.4"), release("1.20.1")};
  const std::vector<ManifestVersion> redigested{release("1.21.4", 'b'), release("1.20.1")};
  struct Case {
    const char* name;
    // None means that no cache file is written.
    std::optional<std::vector<ManifestVersion>> cached;
    std::optional<std::vector<ManifestVersion>> online;  // none: the service fails
    std::vector<std::string> expected;
  };
  // A refreshed line is expected only when the online list differs from the cached one. In the
  // changed digest case both lines show the same ids, which proves that more than the ids is
  // compared. With neither cache nor service there is an error and no suggestion.
  const Case cases[] = {
      {"cache and offline", listed, std::nullopt, {"versions 1.21.4 1.20.1", "suggest"}},
      {"cache and the same list online", listed, listed, {"versions 1.21.4 1.20.1", "suggest"}},
      {"cache and a longer list online",
       listed,
       added,
       {"versions 1.21.4 1.20.1", "refreshed 1.21.5 1.21.4 1.20.1", "suggest"}},
      {"cache and a changed digest online",
       listed,
       redigested,
       {"versions 1.21.4 1.20.1", "refreshed 1.21.4 1.20.1", "suggest"}},
      {"no cache, online", std::nullopt, listed, {"versions 1.21.4 1.20.1", "suggest"}},
      {"no cache, offline", std::nullopt, std::nullopt, {"versions error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a list left by an earlier case would act as a cache in the two cases that must
    // have none. The folder itself goes too, so in those cases the job starts without a data
    // folder.
    std::filesystem::remove_all(dir_.path());
    if (c.cached) cache(*c.cached);
    if (c.online) {
      serve(*c.online);
    } else {
      go_offline();
    }
    const std::vector<Event> events = run();
    EXPECT_EQ(describe(events), c.expected);
    // Only the start of the text is fixed; what follows the colon depends on how the download
    // failed.
    if (const auto* versions = std::get_if<event::Versions>(&events.front()); versions && !versions->result) {
      EXPECT_TRUE(versions->result.error().starts_with("Sürüm listesi indirilemedi, önbellek yok: "))
          << versions->result.error();
    }
  }
}

TEST_F(VersionListTest, SuggestsTheNewestReleaseOnlyWhileNothingIsInstalled) {
  const testing::SyntheticVersion installable;  // 1.20.1
  // The newer version is listed first and must be the one suggested. The one installed further
  // down is the older 1.20.1, so any installed version ends the suggestion, not just the newest.
  serve({release("1.21.4"), installable.manifest_entry()});

  auto suggestions = testing::events_of<event::SuggestStart>(run());
  ASSERT_EQ(suggestions.size(), 1u);
  EXPECT_EQ(suggestions[0].text, "Hazır başlangıç: en son kararlı Minecraft 1.21.4 sürümünü kurabilirsiniz.");

  installable.write_installed(dir_.path());
  EXPECT_TRUE(testing::events_of<event::SuggestStart>(run()).empty());
}

TEST_F(VersionListTest, MakesEveryProfileFolderFirstAndStopsAtTheFirstFailure) {
  serve({release("1.21.4")});
  Profile first;
  first.id = Uuid::random_v4();
  Profile second;
  second.id = Uuid::random_v4();
  run({first, second});
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "instances" / first.id.to_string() / "saves"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "instances" / second.id.to_string() / "saves"));

  std::filesystem::remove_all(dir_.path());
  // A plain file where the folder should be makes it impossible to create the profile's folders
  // below it.
  testing::write_file(dir_ / "instances", "not a folder");
  // Compared again after the run: an equal count shows that the job stopped before it asked the
  // service for anything.
  const std::size_t requests = server_.requests().size();
  const std::vector<Event> events = run({first});
  ASSERT_EQ(describe(events), std::vector<std::string>{"versions error"});
  EXPECT_FALSE(std::get<event::Versions>(events[0]).result.error().empty());
  EXPECT_EQ(server_.requests().size(), requests);
}

TEST(NewsJobTest, SendsTheArticlesOrTheErrorText) {
  testing::FakeHttpsServer server;
  testing::ScopedHttpTestHooks hooks(server);
  auto [sender, receiver] = make_event_channel();
  server.on("launchercontent.mojang.com", "/v2/news.json",
            testing::Answer{.body = R"({"entries":[{"title":"T","date":"2024-01-02","newsType":["Java"],)"
                                    R"("readMoreLink":"https://www.minecraft.net/a"}]})"});
  run_job(job::News{sender, nullptr}, JobServices{});
  // An empty object is valid JSON but has no entries. It has to end in the error text and not in
  // an empty list of articles.
  server.on("launchercontent.mojang.com", "/v2/news.json", testing::Answer{.body = "{}"});
  run_job(job::News{sender, nullptr}, JobServices{});
  const std::vector<Event> events = drain_events(receiver);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(std::get<event::News>(events[0]).result,
            (std::vector<NewsArticle>{{"T", "2024-01-02", "https://www.minecraft.net/a", std::nullopt}}));
  EXPECT_TRUE(std::get<event::News>(events[1]).result.error().starts_with("Haber listesi okunamadı: "));
}

TEST(ServerPresenceTest, LooksTheAddressUpInTheDataFoldersList) {
  testing::TempDir dir;
  testing::write_file(dir / "servers-cache.json",
                      R"({"version":2,"servers":[{"id":"a","name":"A","address":"play.example.org","country":"tr"}]})");
  // The lookup ignores letter case and takes 25565, Minecraft's default port, as equal to no port.
  // The result keeps the spelling from the list.
  EXPECT_EQ(server_list_worker({dir.path(), "PLAY.example.org:25565"}),
            (PresenceServer{"A", "play.example.org", std::nullopt}));
  EXPECT_EQ(server_list_worker({dir.path(), "other.example.org"}), std::nullopt);
}

// Matches typed addresses against one entry without a port and one on 25570. The expected address
// is the entry's own spelling, with the port added only for the entry that sets one.
TEST(ServerPresenceTest, ShowsTheListedServerTheAddressNames) {
  std::vector<Server> servers(2);
  servers[0].name = "Örnek";
  servers[0].address = "Play.Example.org";
  servers[0].website = "https://example.org";
  servers[1].name = "Portlu";
  servers[1].address = "port.example.org";
  servers[1].port = 25570;
  const PresenceServer example{"Örnek", "Play.Example.org", "https://example.org"};
  const PresenceServer with_port{"Portlu", "port.example.org:25570", std::nullopt};
  struct Case {
    const char* address;
    std::optional<PresenceServer> expected;
  };
  // The entry without a port matches 25565 but not 25566, and "abc" is not a number, so that
  // address counts as having no port. The entry on 25570 needs that very port. The last case shows
  // that the whole host has to match: example.org is not taken for play.example.org.
  const Case cases[] = {
      {"play.example.org", example},
      {"PLAY.EXAMPLE.ORG:25565", example},
      {"play.example.org:25566", std::nullopt},
      {"play.example.org:abc", example},
      {"port.example.org:25570", with_port},
      {"port.example.org:25565", std::nullopt},
      {"example.org", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(presence_server_for(servers, c.address), c.expected) << c.address;
  }
}

}  // namespace
}  // namespace zenvar
