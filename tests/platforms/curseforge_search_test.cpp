/*
 * Checks the queries that CurseForge searches and category listings send, and the input they
 * refuse. Tests start from the valid search made by cf_search_args, change some fields, and
 * compare the pairs recorded by the fixture's test server with kFixed plus the expected filters.
 * Pairs are compared in order, so moving a parameter in the request breaks these tests. Requests
 * are also counted, to show that refused input sends nothing and that a repeated search is
 * answered from the cache.
 */
#include "platforms/curseforge_search.h"

#include <gtest/gtest.h>

#include "platform_fixture.h"

namespace zenvar {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Has to remain a search that is accepted as it stands: the refusal cases change it and expect
// their own change to be the reason.
CfSearch cf_search_args(std::string kind = "mod") {
  CfSearch made;
  made.kind = std::move(kind);
  made.sort = "popularity";
  made.page_size = 20;
  return made;
}

// What an unchanged cf_search_args() sends: popularity becomes sort field 2, descending. The
// loader test replaces the second pair by position, so classId has to stay there.
const Pairs kFixed{{"gameId", "432"},  {"classId", "6"}, {"searchFilter", ""}, {"sortField", "2"},
                   {"sortOrder", "desc"}, {"index", "0"},  {"pageSize", "20"}};

Pairs with(Pairs pairs, const Pairs& more) {
  pairs.insert(pairs.end(), more.begin(), more.end());
  return pairs;
}

class CurseForgeSearchTest : public testing::PlatformFixture {
 protected:
  CurseForgeSearchTest() { store_user_key(testing::kFakeCurseForgeKey); }
  // Returns the pairs of the latest recorded request. A search answered from the cache records
  // nothing, in which case these are the pairs of the request before it.
  Pairs sent_for(const CfSearch& wanted) {
    auto answer = search_curseforge(keys_, wanted);
    EXPECT_TRUE(answer) << answer.error().text();
    const auto requests = requests_to(testing::kCurseForgeApiHost);
    // back() on an empty list is undefined, so a search that sent nothing gives an empty list of
    // pairs and fails the caller's comparison instead.
    return requests.empty() ? Pairs{} : testing::decoded_query(requests.back());
  }
};

TEST_F(CurseForgeSearchTest, SendsTheFixedPairsThenTheFiltersInOrder) {
  auto answer = search_curseforge(keys_, cf_search_args());
  ASSERT_TRUE(answer) << answer.error().text();
  EXPECT_EQ((*answer)["pagination"]["totalCount"], 2);  // the fake's two mods
  EXPECT_EQ(requests_to(testing::kCurseForgeApiHost).back().path, "/v1/mods/search");
  EXPECT_EQ(testing::decoded_query(requests_to(testing::kCurseForgeApiHost).back()), kFixed);

  // Sets every optional filter to show their order after the fixed pairs. Sorting by name changes
  // the direction as well as the field: 4 ascending, where popularity is 2 descending. Index 9,950
  // with 50 results is the furthest page accepted and ends at exactly 10,000.
  CfSearch filtered = cf_search_args();
  filtered.query = "yol & ışık #2 🌲";
  filtered.sort = "name";
  filtered.game_version = "1.20.1";
  filtered.loader = Loader::Quilt;
  filtered.category = 423;
  filtered.index = 9'950;
  filtered.page_size = 50;
  EXPECT_EQ(sent_for(filtered),
            (Pairs{{"gameId", "432"}, {"classId", "6"}, {"searchFilter", "yol & ışık #2 🌲"}, {"sortField", "4"},
                   {"sortOrder", "asc"}, {"index", "9950"}, {"pageSize", "50"}, {"gameVersion", "1.20.1"},
                   {"modLoaderType", "5"}, {"categoryId", "423"}}));
}

// A loader that can be searched for wins over the fabric flag, as NeoForge does with 6. With
// Vanilla or no loader the flag decides and gives 4. OptiFine without the flag adds no pair, and
// neither does a resource pack, even with both Fabric and the flag set.
TEST_F(CurseForgeSearchTest, OnlyModSearchesCarryALoader) {
  const struct {
    std::string kind;
    std::optional<Loader> loader;
    bool fabric;
    Pairs extra;
  } cases[] = {
      {"mod", Loader::Forge, false, {{"modLoaderType", "1"}}},
      {"mod", Loader::NeoForge, true, {{"modLoaderType", "6"}}},
      {"mod", Loader::Vanilla, true, {{"modLoaderType", "4"}}},
      {"mod", std::nullopt, true, {{"modLoaderType", "4"}}},
      {"mod", Loader::OptiFine, false, {}},
      {"resourcepack", Loader::Fabric, true, {}},
  };
  for (const auto& c : cases) {
    CfSearch wanted = cf_search_args(c.kind);
    wanted.loader = c.loader;
    wanted.fabric = c.fabric;
    Pairs expected = kFixed;
    // Resource packs are class 12; the other fixed pairs stay as they are for mods.
    if (c.kind == "resourcepack") expected[1].second = "12";
    EXPECT_EQ(sent_for(wanted), with(expected, c.extra)) << c.kind;
  }
}

TEST_F(CurseForgeSearchTest, RefusesBadFieldsInOrderBeforeSendingAnything) {
  // Changes a fresh valid search for each case, so one case cannot leave a bad field behind for
  // the next.
  const auto changed = [](auto change) {
    CfSearch made = cf_search_args();
    change(made);
    return made;
  };
  std::string hundred_and_one(101, 'q');
  // The limits are tried just outside their ranges: 101 characters, page sizes 0 and 51, index
  // 9,951, and a version of 33 characters. Index 9,951 is refused although its 20 results would
  // end at 9,971, so the index has a limit of its own. The last case has both a bad sort and a bad
  // kind and gets the sort's message, because the sort is checked first.
  const struct {
    CfSearch search;
    std::string_view message;
  } cases[] = {
      {changed([&](auto& s) { s.query = hundred_and_one; }), "Arama sınırları geçersiz."},
      {changed([](auto& s) { s.page_size = 0; }), "Arama sınırları geçersiz."},
      {changed([](auto& s) { s.page_size = 51; }), "Arama sınırları geçersiz."},
      {changed([](auto& s) { s.index = 9'951; }), "Arama sınırları geçersiz."},
      {changed([](auto& s) { s.sort = "Name"; }), "Sıralama geçersiz."},
      {changed([](auto& s) { s.sort = "relevance"; }), "Sıralama geçersiz."},
      {changed([](auto& s) { s.kind = "texture"; }), "İçerik türü geçersiz."},
      {changed([](auto& s) { s.game_version = ""; }), "Oyun sürümü geçersiz."},
      {changed([](auto& s) { s.game_version = "1.20 1"; }), "Oyun sürümü geçersiz."},
      {changed([](auto& s) { s.game_version = std::string(33, '1'); }), "Oyun sürümü geçersiz."},
      {changed([](auto& s) {
         s.sort = "x";
         s.kind = "x";
       }),
       "Sıralama geçersiz."},
  };
  for (const auto& c : cases) {
    const auto result = search_curseforge(keys_, c.search);
    ASSERT_FALSE(result) << c.message;
    EXPECT_EQ(result.error().text(), c.message);
  }
  EXPECT_EQ(count_to(testing::kCurseForgeApiHost), 0u);
}

TEST_F(CurseForgeSearchTest, CountsTheQueryInCharactersAndPagesThroughTheCache) {
  CfSearch wide = cf_search_args();
  // Exactly at the limit of 100 when counted in characters; a limit counted in bytes would refuse
  // it.
  for (int i = 0; i < 100; ++i) wide.query += "ğ";  // 200 bytes, 100 characters
  ASSERT_TRUE(search_curseforge(keys_, wide));
  ASSERT_TRUE(search_curseforge(keys_, wide));
  EXPECT_EQ(count_to(testing::kCurseForgeApiHost), 1u);
  // The index is part of what identifies a cached search, so the next page is a second request.
  wide.index = 20;
  ASSERT_TRUE(search_curseforge(keys_, wide));
  EXPECT_EQ(count_to(testing::kCurseForgeApiHost), 2u);
}

TEST_F(CurseForgeSearchTest, CategoriesOfAKind) {
  auto shaders = list_curseforge_categories(keys_, "shader");
  ASSERT_TRUE(shaders) << shaders.error().text();
  EXPECT_EQ((*shaders)["data"][0]["classId"], 6552);
  EXPECT_EQ(testing::decoded_query(requests_to(testing::kCurseForgeApiHost).back()), (Pairs{{"gameId", "432"}, {"classId", "6552"}}));
  EXPECT_EQ(list_curseforge_categories(keys_, "texture").error().text(), "İçerik türü geçersiz.");
  // The refused kind added no request to the one made for shaders.
  EXPECT_EQ(count_to(testing::kCurseForgeApiHost), 1u);
  EXPECT_EQ(curseforge_class_id("modpack").value(), 4471u);
  EXPECT_EQ(curseforge_class_id("datapack").value(), 6945u);
  // Kinds are matched exactly, capitals included.
  EXPECT_FALSE(curseforge_class_id("Mod"));
}

}  // namespace
}  // namespace zenvar
