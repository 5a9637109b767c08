/*
 * Runs the CurseForge project page, single-file lookup, file listing and JSON writer against the
 * fixture's test server. The fixture's constructor stores a user key, then a test registers
 * answers for the API host, calls a function with keys_, and compares the result or the requests
 * the server recorded. A route has to be registered before the call that reads it. The listing
 * tests serve files that differ in one or two fields, so the ids that come back show which
 * condition dropped or moved a file. The last test needs no server and compares the written text
 * exactly.
 */
#include "platforms/curseforge_projects.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform_fixture.h"

namespace zenvar {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The defaults give a file that passes the project, availability and stability conditions for
// project 500, so a test names just the field it wants to matter. The game version and the loader
// both travel in tags, which become gameVersions.
nlohmann::json cf_file(std::uint32_t id, std::vector<std::string> tags, std::uint32_t release = 1,
                       std::string date = "2024-01-01", std::uint32_t project = 500, bool available = true) {
  return {{"id", id},          {"modId", project},       {"displayName", "F" + std::to_string(id)},
          {"fileName", "f.jar"}, {"fileLength", 10},       {"releaseType", release},
          {"fileDate", date},     {"gameVersions", tags},  {"downloadUrl", nullptr},
          {"hashes", nlohmann::json::array()}, {"dependencies", nlohmann::json::array()}, {"isAvailable", available}};
}

// Keeps the order of the files, so one comparison checks both which files were chosen and how they
// were sorted.
std::vector<std::uint32_t> ids(const std::vector<CfFile>& files) {
  std::vector<std::uint32_t> out;
  for (const CfFile& file : files) out.push_back(file.id);
  return out;
}

class CurseForgeProjectsTest : public testing::PlatformFixture {
 protected:
  CurseForgeProjectsTest() { store_user_key(testing::kFakeCurseForgeKey); }
  void answer(const std::string& path, nlohmann::json body) {
    server_.on(testing::kCurseForgeApiHost, "/v1/" + path, testing::json_answer(body.dump()));
  }
  // Project 500's file list answers these files, whatever the query.
  void serve_files(nlohmann::json files) {
    // totalCount equals the number of files served, so the listing is complete after one page and
    // the last recorded request is the one with index 0.
    answer("mods/500/files", {{"data", files}, {"pagination", {{"index", 0}, {"totalCount", files.size()}}}});
  }
};

// The page joins two reads, the project and its description. Just the first is required: when the
// description cannot be found the page still succeeds and holds null in its place.
TEST_F(CurseForgeProjectsTest, AProjectPageHoldsItsDataAndDescription) {
  auto page = fetch_curseforge_project(keys_, 238002);
  ASSERT_TRUE(page) << page.error().text();
  EXPECT_EQ((*page)["project"]["name"], "Firefly Paths");
  EXPECT_EQ((*page)["description"], "<p>Firefly Paths is made up for tests.</p>");

  // gameId has to be the number 432 even here, or the project would be refused before its
  // description mattered.
  answer("mods/600", {{"data", {{"gameId", 432}, {"name", "No text"}}}});  // its description is a 404
  page = fetch_curseforge_project(keys_, 600);
  ASSERT_TRUE(page) << page.error().text();
  EXPECT_TRUE((*page)["description"].is_null());
}

// The game id is checked by type as well as by value. The text "432", the floating-point 432.0,
// the negative -432, a missing gameId and a missing data object are refused just like the other
// game's 433.
TEST_F(CurseForgeProjectsTest, RefusesProjectsOfOtherGames) {
  const nlohmann::json refused[] = {{{"data", {{"gameId", 433}}}}, {{"data", {{"gameId", "432"}}}},
                                    {{"data", {{"gameId", 432.0}}}}, {{"data", {{"gameId", -432}}}},
                                    {{"data", nlohmann::json::object()}}, nlohmann::json::object()};
  // Each body gets a project number of its own, 700 upwards, so no case depends on the answer
  // registered for another.
  std::uint32_t project = 700;
  for (const nlohmann::json& body : refused) {
    answer("mods/" + std::to_string(project), body);
    EXPECT_EQ(fetch_curseforge_project(keys_, project).error().text(), "Bu içerik Minecraft için değil.") << body.dump();
    ++project;
  }
}

TEST_F(CurseForgeProjectsTest, AFileMustBelongToTheProject) {
  auto file = fetch_curseforge_file(keys_, 238002, 4700011);
  ASSERT_TRUE(file) << file.error().text();
  EXPECT_EQ(file->file_name, "firefly-paths-cf-2.0.0.jar");
  // A dependency is a project id followed by its relation type, so this file depends on project
  // 238001 with relation 3.
  EXPECT_EQ(file->dependencies, (std::vector<CfDependency>{{238001, 3}}));

  // The address names project 500 but the file's own modId says 501. The answer's content decides,
  // not the path it was asked under.
  answer("mods/500/files/9", {{"data", cf_file(9, {"1.20.1"}, 1, "", 501)}});
  EXPECT_EQ(fetch_curseforge_file(keys_, 500, 9).error().text(), "Dosya bu projeye ait değil.");
  answer("mods/500/files/10", {{"other", 1}});
  EXPECT_FALSE(fetch_curseforge_file(keys_, 500, 10));  // the JSON reader's text
}

// Files 4 to 8 each fail a condition for Fabric on 1.20.1: another loader, another game version,
// the QUILT tag, project 501, and not being available. What remains is sorted by release type
// first and by date second.
TEST_F(CurseForgeProjectsTest, ListsTheFilesThatSuitTheProfileStableAndLatestFirst) {
  serve_files({cf_file(1, {"1.20.1", "Fabric"}, 1, "2024-01-02"), cf_file(2, {"1.20.1", "Fabric"}, 2, "2024-03-01"),
               cf_file(3, {"1.20.1", "Fabric"}, 1, "2024-02-01"), cf_file(4, {"1.20.1", "Forge"}),
               cf_file(5, {"1.20", "Fabric"}), cf_file(6, {"1.20.1", "QUILT"}),
               cf_file(7, {"1.20.1", "Fabric"}, 1, "2024-05-01", 501), cf_file(8, {"1.20.1", "Fabric"}, 1, "2024-05-01", 500, false),
               cf_file(9, {"1.20.1", "fabric"}, 1, "2024-01-02T10")});
  auto fabric = list_curseforge_files(keys_, 500, "1.20.1", Loader::Fabric);
  ASSERT_TRUE(fabric) << fabric.error().text();
  // File 2 has the latest date of these four but release type 2, so it comes after the stable
  // ones. File 9 precedes file 1 because its date has the same start and goes on with a time. Its
  // tag "fabric" also shows that loader names match whatever their case.
  EXPECT_EQ(ids(*fabric), (std::vector<std::uint32_t>{3, 9, 1, 2}));
  EXPECT_EQ(testing::decoded_query(requests_to(testing::kCurseForgeApiHost).back()),
            (Pairs{{"gameVersion", "1.20.1"}, {"pageSize", "50"}, {"modLoaderType", "4"}, {"index", "0"}}));

  auto quilt = list_curseforge_files(keys_, 500, "1.20.1", Loader::Quilt);
  ASSERT_TRUE(quilt);
  // A Quilt profile takes Fabric files too. File 6 joins them, and its default date of 2024-01-01
  // puts it behind file 1 but still ahead of the type 2 file.
  EXPECT_EQ(ids(*quilt), (std::vector<std::uint32_t>{3, 9, 1, 6, 2}));
  // No modLoaderType is sent for Quilt, since asking for a single loader would leave out the
  // Fabric files that also suit it. The loader condition is then applied to the answer.
  EXPECT_EQ(testing::decoded_query(requests_to(testing::kCurseForgeApiHost).back()),
            (Pairs{{"gameVersion", "1.20.1"}, {"pageSize", "50"}, {"index", "0"}}));

  // Game versions are compared as whole tags: "1.20" finds file 5 and none of the "1.20.1" files.
  EXPECT_EQ(ids(list_curseforge_files(keys_, 500, "1.20", std::nullopt).value()), (std::vector<std::uint32_t>{5}));
  EXPECT_EQ(ids(list_curseforge_files(keys_, 500, "1.20.1", Loader::Forge).value()), (std::vector<std::uint32_t>{4}));
}

TEST_F(CurseForgeProjectsTest, RefusesProfilesWithoutModsAndBadVersionsBeforeAsking) {
  for (const Loader loader : {Loader::Vanilla, Loader::OptiFine}) {
    EXPECT_EQ(list_curseforge_files(keys_, 238010, "1.20.1", loader).error().text(), "Bu profil mod desteklemiyor.");
  }
  // Vanilla would be refused as well, so getting the version's message shows that the version is
  // checked before the loader.
  EXPECT_EQ(list_curseforge_files(keys_, 238010, "1.20 1", Loader::Vanilla).error().text(), "Oyun sürümü geçersiz.");
  // Must stay ahead of the packs listing below, which does send a request.
  EXPECT_EQ(count_to(testing::kCurseForgeApiHost), 0u);
  auto packs = list_curseforge_files(keys_, 238010, "1.20.1", std::nullopt);  // packs: no loader condition
  ASSERT_TRUE(packs) << packs.error().text();
  EXPECT_EQ(ids(*packs), (std::vector<std::uint32_t>{4700101}));
}

// The first listing ends because the total is reached, the second because the result window is
// used up.
TEST_F(CurseForgeProjectsTest, ReadsEveryPageUpToTheTotalOrTheServicesWindow) {
  // Atomic, so the handler may count on a different thread from the one that reads the number.
  std::atomic<int> pages = 0;
  server_.on(testing::kCurseForgeApiHost, "/v1/mods/500/files", [&](const testing::RecordedRequest& request) {
    ++pages;
    std::uint64_t index = 0;
    for (const auto& [key, value] : testing::decoded_query(request)) {
      if (key == "index") index = std::stoull(value);
    }
    nlohmann::json data = nlohmann::json::array();
    // Serves 50 files from the asked index and stops at 120: indexes 0, 50 and 100 give 50, 50 and
    // 20 files, hence three requests.
    for (std::uint64_t i = index; i < index + 50 && i < 120; ++i) {
      data.push_back(cf_file(static_cast<std::uint32_t>(i + 1), {"1.20.1"}, 1, "2024-01-01"));
    }
    return testing::json_answer(nlohmann::json{{"data", data}, {"pagination", {{"index", index}, {"totalCount", 120}}}}.dump());
  });
  auto files = list_curseforge_files(keys_, 500, "1.20.1", std::nullopt);
  ASSERT_TRUE(files) << files.error().text();
  EXPECT_EQ(files->size(), 120u);
  EXPECT_EQ(pages.load(), 3);

  // A listing that never ends stops at the end of CurseForge's window of 10,000 results (here in
  // pages of 2,000, more than asked for, to keep the test short).
  nlohmann::json data = nlohmann::json::array();
  // The files carry project 501 because that is the project listed below; with the default 500
  // they would be filtered out. They all share id 1, and the count of 10,000 shows that repeated
  // ids are kept.
  for (int i = 0; i < 2'000; ++i) data.push_back(cf_file(1, {"1.20.1"}, 1, "", 501));
  const testing::Answer endless = testing::json_answer(
      nlohmann::json{{"data", std::move(data)}, {"pagination", {{"totalCount", 1'000'000}}}}.dump());
  server_.on(testing::kCurseForgeApiHost, "/v1/mods/501/files", [&](const testing::RecordedRequest&) {
    ++pages;
    return endless;
  });
  // The first listing left the counter at 3. From zero, five pages of 2,000 make up the window of
  // 10,000.
  pages = 0;
  files = list_curseforge_files(keys_, 501, "1.20.1", std::nullopt);
  ASSERT_TRUE(files) << files.error().text();
  EXPECT_EQ(files->size(), 10'000u);
  EXPECT_EQ(pages.load(), 5);
}

// A data member that is an object, or no data at all, is a failure, while an empty array is a
// valid listing of no files. The last answer has no pagination either and is still accepted.
TEST_F(CurseForgeProjectsTest, AListAnswerMustHoldAnArrayOfFiles) {
  answer("mods/500/files", {{"data", nlohmann::json::object()}});
  EXPECT_FALSE(list_curseforge_files(keys_, 500, "1.20.1", std::nullopt));
  answer("mods/501/files", nlohmann::json::object());
  EXPECT_FALSE(list_curseforge_files(keys_, 501, "1.20.1", std::nullopt));
  answer("mods/502/files", {{"data", nlohmann::json::array()}});
  EXPECT_EQ(list_curseforge_files(keys_, 502, "1.20.1", std::nullopt).value().size(), 0u);
}

// The text is compared as a whole, so the order of the keys is part of what is checked.
// download_url and the availability are left at their defaults, which are written as null and
// true.
TEST(CurseForgeFiles, AreWrittenForTheInterfaceWithANullAddressWhenThereIsNone) {
  CfFile file;
  file.id = 1;
  file.mod_id = 2;
  file.display_name = "D";
  file.file_name = "f.jar";
  file.file_length = 3;
  file.release_type = 1;
  file.file_date = "2024";
  file.game_versions = {"1.20.1"};
  file.hashes = {{"abc", 1}};
  file.dependencies = {{4, 3}};
  EXPECT_EQ(serialize_cf_files({file}),
            R"([{"id":1,"modId":2,"displayName":"D","fileName":"f.jar","fileLength":3,"releaseType":1,)"
            R"("fileDate":"2024","gameVersions":["1.20.1"],"downloadUrl":null,"hashes":[{"value":"abc","algo":1}],)"
            R"("dependencies":[{"modId":4,"relationType":3}],"isAvailable":true}])");
}

}  // namespace
}  // namespace zenvar
