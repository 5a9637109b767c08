/*
 * Checks the functions that combine several Modrinth reads into one result, and the ordering and
 * filtering of versions. The fixture tests call them against the test server and use paths() to
 * see which addresses were asked for and in what order, since a failed or refused step has to end
 * the sequence there. Routes registered inside a test add projects with missing or odd fields, or
 * replace an answer with a failure. The tests without a fixture build versions with version() and
 * compare the ids that come back.
 */
#include "platforms/modrinth_projects.h"

#include <gtest/gtest.h>

#include "platform_fixture.h"

namespace zenvar {
namespace {


// The defaults suit Fabric on 1.20.1, so a test spells out games or loaders just for the versions
// meant to be dropped.
ModrinthVersion version(std::string id, std::string type, std::string date, std::vector<std::string> games = {"1.20.1"},
                        std::vector<std::string> loaders = {"fabric"}) {
  ModrinthVersion made;
  made.id = std::move(id);
  made.version_type = std::move(type);
  made.date_published = std::move(date);
  made.game_versions = std::move(games);
  made.loaders = std::move(loaders);
  return made;
}

// Keeps the given order, so comparisons check the sorting as well as the choice.
std::vector<std::string> ids(const std::vector<ModrinthVersion>& versions) {
  std::vector<std::string> out;
  for (const ModrinthVersion& v : versions) out.push_back(v.id);
  return out;
}

class ModrinthProjectsTest : public testing::PlatformFixture {
 protected:
  // The paths in the order the server received them, without their queries. Tests use them to
  // prove that a later read did not happen.
  std::vector<std::string> paths() {
    std::vector<std::string> out;
    for (const auto& request : requests_to(testing::kModrinthApiHost)) out.push_back(request.path);
    return out;
  }
};

TEST_F(ModrinthProjectsTest, AProjectPageHoldsTheProjectItsCreatorsAndItsVersions) {
  auto page = fetch_modrinth_project("firefly-paths");
  ASSERT_TRUE(page) << page.error().text();
  EXPECT_EQ((*page)["project"]["id"], "FrflyPt1");
  EXPECT_EQ((*page)["creators"][0]["user"]["username"], "ember-works");
  EXPECT_EQ((*page)["versions"].size(), 3u);
  EXPECT_EQ(paths(), (std::vector<std::string>{"/v2/project/firefly-paths", "/v2/project/firefly-paths/members",
                                               "/v2/project/firefly-paths/version"}));
}

// The creators are a required part of the page, so their failure becomes the failure of the whole
// page, with its status text passed on.
TEST_F(ModrinthProjectsTest, AFailedMembersReadEndsThePageBeforeTheVersions) {
  server_.on(testing::kModrinthApiHost, "/v2/project/LntrnLb1/members", testing::Answer{.status = 500});
  const auto page = fetch_modrinth_project("LntrnLb1");
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error().text(),
            "Modrinth isteği başarısız (HTTP 500 Internal Server Error). Lütfen daha sonra tekrar deneyin.");
  // The versions address is missing from the list: the page gives up as soon as one read fails.
  EXPECT_EQ(paths(), (std::vector<std::string>{"/v2/project/LntrnLb1", "/v2/project/LntrnLb1/members"}));
}

TEST_F(ModrinthProjectsTest, OnlyModProjectsGiveTheirVersions) {
  auto versions = fetch_mod_project("FrflyPt1");
  ASSERT_TRUE(versions) << versions.error().text();
  EXPECT_EQ(ids(*versions), (std::vector<std::string>{"FfP120Fa", "FfP120Fb", "FfP121Fo"}));
  // The version id named here is the one the dependency test below starts from.
  EXPECT_EQ((*versions)[0].dependencies[0].version_id, "LnLb120F");

  // One project has no type and the other has a number where text is expected. Both are refused
  // with the same message as a known project of another type.
  server_.on(testing::kModrinthApiHost, "/v2/project/untyped", testing::json_answer(R"({"id":"untyped"})"));
  server_.on(testing::kModrinthApiHost, "/v2/project/numbered", testing::json_answer(R"({"project_type":6})"));
  for (const char* project : {"MossTns1", "untyped", "numbered"}) {
    const auto refused = fetch_mod_project(project);
    ASSERT_FALSE(refused) << project;
    EXPECT_EQ(refused.error().text(), "Yalnızca mod projeleri kurulabilir.");
  }
  const auto asked = paths();
  // The type is checked before the versions are asked for, so a refused project costs no second
  // listing.
  EXPECT_EQ(std::ranges::count(asked, "/v2/project/MossTns1/version"), 0);

  // A mod without versions is a success with an empty list, unlike the broken listing below.
  server_.on(testing::kModrinthApiHost, "/v2/project/empty", testing::json_answer(R"({"project_type":"mod"})"));
  server_.on(testing::kModrinthApiHost, "/v2/project/empty/version", testing::json_answer("[]"));
  EXPECT_EQ(fetch_mod_project("empty").value().size(), 0u);

  // The id is a number instead of text and the other fields are absent, so the version cannot be
  // read and the whole call fails.
  server_.on(testing::kModrinthApiHost, "/v2/project/broken/version", testing::json_answer(R"([{"id":1}])"));
  server_.on(testing::kModrinthApiHost, "/v2/project/broken", testing::json_answer(R"({"project_type":"mod"})"));
  EXPECT_FALSE(fetch_mod_project("broken"));
}

// Starts from a version id, reads that version, and then checks the type of the project it names.
// The version and its project can therefore fail for separate reasons.
TEST_F(ModrinthProjectsTest, ADependencyMustBelongToAModProject) {
  auto dependency = fetch_dependency_project("LnLb120F");
  ASSERT_TRUE(dependency) << dependency.error().text();
  EXPECT_EQ(dependency->project_id, "LntrnLb1");

  const auto pack = fetch_dependency_project("MsT120v1");
  ASSERT_FALSE(pack);
  EXPECT_EQ(pack.error().text(), "Bağımlılık bir mod projesi değil.");

  // The version itself reads well, but the project id inside it does not pass the id check. Ids
  // that come from an answer are held to the same rule as ids given by the caller, because they go
  // into the next path.
  server_.on(testing::kModrinthApiHost, "/v2/version/stray", testing::json_answer(
      R"({"id":"stray","project_id":"../x","version_number":"1","version_type":"release","date_published":"",
          "game_versions":[],"loaders":[],"files":[],"dependencies":[]})"));
  EXPECT_EQ(fetch_dependency_project("stray").error().text(), "Modrinth kimliği geçersiz.");

  // The count is taken first to show that the two bad version ids below are refused before any
  // request.
  const std::size_t sent = count_to(testing::kModrinthApiHost);
  EXPECT_EQ(fetch_dependency_project(std::string(101, 'v')).error().text(), "Modrinth kimliği geçersiz.");
  EXPECT_EQ(fetch_dependency_project("a/b").error().text(), "Modrinth kimliği geçersiz.");
  EXPECT_EQ(count_to(testing::kModrinthApiHost), sent);
}

// A project without a type gives empty text instead of an error. An id with a space in it is still
// an error.
TEST_F(ModrinthProjectsTest, TheProjectTypeIsReadAsText) {
  EXPECT_EQ(fetch_project_of_type("dusk-veil").value(), "shader");
  server_.on(testing::kModrinthApiHost, "/v2/project/untyped", testing::json_answer(R"({"id":"untyped"})"));
  EXPECT_EQ(fetch_project_of_type("untyped").value(), "");
  EXPECT_EQ(fetch_project_of_type("a b").error().text(), "Modrinth kimliği geçersiz.");
}

// Versions for another game or loader are dropped first. The rest are ranked release, beta, alpha,
// then other types, and by latest date within a type. That is why the snapshot from 2025 comes
// last although its date is the latest.
TEST(ModrinthVersionOrder, ReleasesFirstThenTheLatestOfEachType) {
  std::vector<ModrinthVersion> versions{version("r1", "release", "2024-01-01"), version("b", "beta", "2024-06-01"),
                                        version("r3", "release", "2024-03-01"), version("a", "alpha", "2024-09-01"),
                                        version("s", "snapshot", "2025-01-01"),
                                        version("r3b", "release", "2024-03-01"),
                                        version("other-game", "release", "2025-01-01", {"1.21.4"}),
                                        version("other-loader", "release", "2025-01-01", {"1.20.1"}, {"forge"})};
  const std::vector<std::string> fabric{"fabric"};
  // r3 and r3b have the same type and date and keep the order they were given in.
  EXPECT_EQ(ids(sort_modrinth_versions(versions, "1.20.1", fabric)),
            (std::vector<std::string>{"r3", "r3b", "r1", "b", "a", "s"}));
  // With no loader wanted no version can match, so the result is empty, not unfiltered.
  EXPECT_TRUE(sort_modrinth_versions(versions, "1.20.1", {}).empty());
}

// The result is what does not fit the game version and loader, in the order given. "older" has the
// right loaders for Quilt but the wrong game version, "bare" lists nothing at all, and "Forge"
// with a capital fits no loader, not even Forge.
TEST(ModrinthVersionOrder, IncompatibleVersionsAreThoseThatDoNotFitTheLoader) {
  const std::vector<ModrinthVersion> versions{
      version("fabric", "release", "", {"1.20.1"}, {"fabric"}), version("forge", "release", "", {"1.20.1"}, {"forge"}),
      version("quilt", "release", "", {"1.20.1"}, {"quilt"}), version("Forge", "release", "", {"1.20.1"}, {"Forge"}),
      version("older", "release", "", {"1.19.2"}, {"fabric", "quilt"}), version("bare", "release", "", {}, {})};
  // Fabric versions fit a Quilt profile, so "fabric" is absent here. The reverse does not hold:
  // "quilt" is listed for Fabric below.
  EXPECT_EQ(ids(incompatible_versions(versions, "1.20.1", Loader::Quilt)),
            (std::vector<std::string>{"forge", "Forge", "older", "bare"}));
  EXPECT_EQ(ids(incompatible_versions(versions, "1.20.1", Loader::Fabric)),
            (std::vector<std::string>{"forge", "quilt", "Forge", "older", "bare"}));
  EXPECT_EQ(ids(incompatible_versions(versions, "1.20.1", Loader::Forge)),
            (std::vector<std::string>{"fabric", "quilt", "Forge", "older", "bare"}));
  // These profiles take no mods, so no version fits and the list comes back whole and in its
  // order.
  for (const Loader loader : {Loader::Vanilla, Loader::OptiFine}) {
    EXPECT_EQ(incompatible_versions(versions, "1.20.1", loader), versions);
  }
  // The second name is what lets Quilt profiles accept Fabric versions; its own name stands first.
  EXPECT_EQ(modrinth_loader_names(Loader::Quilt), (std::vector<std::string>{"quilt", "fabric"}));
  EXPECT_EQ(modrinth_loader_names(Loader::NeoForge), (std::vector<std::string>{"neoforge"}));
}

}  // namespace
}  // namespace zenvar
