/*
 * Runs the CurseForge browsing commands against the fixture's fake server and looks at both sides:
 * the JSON that is answered and the query that was sent. A key is stored before each test, so a
 * refusal has to come from the arguments until one test removes the key. Request counts show that
 * bad pages, ids, kinds and profiles are turned down before CurseForge is asked. The profile's
 * loader decides whether a loader condition goes into the query for files.
 */
#include "commands/curseforge_browse_commands.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "commands/platform_command_fixture.h"

namespace zenvar {
namespace {

using nlohmann::json;

class CurseForgeBrowseCommandsTest : public testing::PlatformCommandsTest {
 protected:
  CurseForgeBrowseCommandsTest() { store_user_key(testing::kFakeCurseForgeKey); }

  // Starts from a valid search and lays the changes over it: search({{"index", 9'950}}) replaces
  // that one field and keeps the rest. A key not in the record is added, which the "extra" case
  // uses. Fields can only be added or replaced this way, so the case with a missing field writes
  // out its whole record.
  static json search(const json& changes = json::object()) {
    json record = {{"kind", "mod"}, {"query", ""}, {"sort", "popularity"}, {"fabric", false}, {"index", 0},
                   {"page_size", 20}};
    record.update(changes);
    return {{"search", record}};
  }

  // Keeps the order of the answer, so comparing the ids also checks how the files are sorted.
  static std::vector<std::uint32_t> file_ids(const json& files) {
    std::vector<std::uint32_t> ids;
    for (const json& file : files) ids.push_back(file["id"]);
    return ids;
  }

  // The value of a query key in the last request to CurseForge; empty when it was not sent.
  std::string last_query(std::string_view key) const {
    // back() needs at least one earlier request to CurseForge, so call this only after a command
    // that got through.
    for (const auto& [name, value] : testing::decoded_query(requests_to(testing::kCurseForgeApiHost).back())) {
      if (name == key) return value;
    }
    return "";
  }

  // Not known to the commands until a test adds it to state_.profiles.
  Profile quilt_ = profile_with("1.20.1", Loader::Quilt);
};

TEST_F(CurseForgeBrowseCommandsTest, SearchesListsCategoriesAndReadsAProjectWithItsDescription) {
  const json mods = ok("curseforge_search", search({{"fabric", true}}));
  EXPECT_EQ(mods["pagination"]["totalCount"], 2);
  // The fabric flag of the search travels as loader type 4, the same value that the Fabric profile
  // gives in the file listing below.
  EXPECT_EQ(last_query("modLoaderType"), "4");
  EXPECT_EQ(ok("curseforge_search", search({{"kind", "shader"}}))["data"][0]["name"], "Dusk Veil");

  const json categories = ok("curseforge_categories", {{"kind", "resourcepack"}});
  EXPECT_EQ(categories["data"][0]["classId"], 12);

  const json project = ok("curseforge_project", {{"project", 238002}});
  EXPECT_EQ(project["project"]["name"], "Firefly Paths");
  EXPECT_EQ(project["description"], "<p>Firefly Paths is made up for tests.</p>");
  // Makes only the description request fail. The project is still answered, with a null
  // description, so a failed description does not cost the user the whole page.
  server_.on(testing::kCurseForgeApiHost, "/v1/mods/238010/description", testing::Answer{.status = 500, .body = "{}"});
  EXPECT_TRUE(ok("curseforge_project", {{"project", 238010}})["description"].is_null());
  EXPECT_EQ(core_requests_, 0u);
}

TEST_F(CurseForgeBrowseCommandsTest, PagesStopAtTheServicesWindowWithoutAskingPastIt) {
  const std::size_t before = count_to(testing::kCurseForgeApiHost);
  // 9,950 + 50 is exactly 10,000 and still goes through.
  ok("curseforge_search", search({{"index", 9'950}, {"page_size", 50}}));  // the window's last page
  EXPECT_EQ(count_to(testing::kCurseForgeApiHost), before + 1);
  // 9,951 + 50 is 10,001 and passes the end. 9,960 + 1 stays below it and is refused all the same,
  // so the index has a limit of its own whatever the page size. The last two leave the index at 0
  // and put the page size just outside 1 to 50.
  for (const json& past : {search({{"index", 9'951}, {"page_size", 50}}), search({{"index", 9'960}, {"page_size", 1}}),
                           search({{"page_size", 51}}), search({{"page_size", 0}})}) {
    EXPECT_EQ(failure("curseforge_search", past), "Arama sınırları geçersiz.") << past.dump();
  }
  EXPECT_EQ(count_to(testing::kCurseForgeApiHost), before + 1);
}

TEST_F(CurseForgeBrowseCommandsTest, ListsTheFilesThatSuitTheProfileForTheKind) {
  // The files command finds its profile by id in this list, so the Quilt profile has to be in it
  // before the call.
  state_.profiles.push_back(quilt_);
  const std::string fabric = fabric_.id.to_string();
  EXPECT_EQ(file_ids(ok("curseforge_files", {{"profile", fabric}, {"project", 238002}, {"kind", "mod"}})),
            (std::vector<std::uint32_t>{4700011, 4700012}));  // the release before the beta
  EXPECT_EQ(last_query("modLoaderType"), "4");
  EXPECT_EQ(file_ids(ok("curseforge_files", {{"profile", quilt_.id.to_string()}, {"project", 238001}, {"kind", "mod"}})),
            (std::vector<std::uint32_t>{4700001}));
  // A pack suits every loader: no loader condition, even for a Fabric profile.
  const json packs = ok("curseforge_files", {{"profile", fabric}, {"project", 238010}, {"kind", "resourcepack"}});
  EXPECT_EQ(file_ids(packs), (std::vector<std::uint32_t>{4700101}));
  // The Fabric search above did send this key, so the empty value shows that the kind and not the
  // profile decided here.
  EXPECT_EQ(last_query("modLoaderType"), "");
}

TEST_F(CurseForgeBrowseCommandsTest, RefusalsComeBeforeCurseForgeIsAsked) {
  const std::string fabric = fabric_.id.to_string();
  struct Case {
    std::string command;
    json arguments;
    std::string text;
  };
  // The row with an unknown profile also has the bad kind "mods" and still answers about the
  // profile, so the profile is looked up before the kind is checked. The same kind with a known
  // profile then gives the kind's own message. The row using profiles[1] relies on the fixture's
  // second profile being one without mod support.
  const Case cases[] = {
      {"curseforge_project", {{"project", 0}}, "CurseForge kimliği geçersiz."},
      {"curseforge_files", {{"profile", fabric}, {"project", 0}, {"kind", "mod"}}, "CurseForge kimliği geçersiz."},
      {"curseforge_files", {{"profile", Uuid::random_v4().to_string()}, {"project", 238002}, {"kind", "mods"}},
       "Profil bulunamadı."},
      {"curseforge_files", {{"profile", fabric}, {"project", 238002}, {"kind", "mods"}}, "İçerik türü geçersiz."},
      {"curseforge_files", {{"profile", state_.profiles[1].id.to_string()}, {"project", 238002}, {"kind", "mod"}},
       "Bu profil mod desteklemiyor."},
      {"curseforge_categories", {{"kind", "Mod"}}, "İçerik türü geçersiz."},
      {"curseforge_search", search({{"sort", "stars"}}), "Sıralama geçersiz."},
      {"curseforge_search", search({{"game_version", "1.20.1 "}}), "Oyun sürümü geçersiz."},
      {"curseforge_search", {{"search", {{"kind", "mod"}, {"query", ""}, {"sort", "name"}, {"index", 0}, {"page_size", 5}}}},
       "missing field `fabric`"},
      {"curseforge_search", search({{"extra", 1}}), "unknown field `extra`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.arguments.dump());
    const std::string text = failure(c.command, c.arguments);
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
  }
  EXPECT_EQ(count_to(testing::kCurseForgeApiHost), 0u);

  // From here on the key is gone. The loop uses arguments that are otherwise valid, so the missing
  // key is the only reason left to refuse.
  ASSERT_TRUE(credentials_->remove(platform::CredentialEntry::open(kCurseForgeKeyService, kCurseForgeKeyUser).value()));
  for (const auto& [command, arguments] : {std::pair{"curseforge_search", search()},
                                           std::pair{"curseforge_project", json{{"project", 238002}}},
                                           std::pair{"curseforge_files", json{{"profile", fabric}, {"project", 238002},
                                                                              {"kind", "mod"}}}}) {
    EXPECT_EQ(failure(command, arguments), "CurseForge API anahtarı ayarlanmadı. Ayarlar › Gelişmiş bölümünden ekleyin.")
        << command;
  }
  // Still zero after both halves: neither a bad argument nor a missing key led to a request.
  EXPECT_EQ(count_to(testing::kCurseForgeApiHost), 0u);
}

}  // namespace
}  // namespace zenvar
