/*
 * Runs search_modrinth against the fixture's loopback server and checks both ends: the answer or
 * error that comes back, and the requests the server recorded. Each test starts from a small valid
 * search and changes only the fields it is about. Facets are compared as exact text, so the order
 * of groups and of the values inside them counts. Request counts show when nothing was sent,
 * either because a field was refused or because the answer came from memory.
 */
#include "platforms/modrinth_search.h"

#include <gtest/gtest.h>

#include "platform_fixture.h"

namespace zenvar {
namespace {

ModrinthSearch modrinth_search_args(std::string query = "") {
  ModrinthSearch made;
  made.query = std::move(query);
  made.sort = "relevance";
  made.limit = 20;
  return made;
}

class ModrinthSearchTest : public testing::PlatformFixture {
 protected:
  // The facets text of the last search sent.
  std::string last_facets() {
    // Needs at least one recorded request, since back() on an empty list is undefined; call it
    // after a search that succeeded. A search answered from memory records nothing, so this would
    // then show an older request.
    for (const auto& [key, value] : testing::decoded_query(requests_to(testing::kModrinthApiHost).back())) {
      if (key == "facets") return value;
    }
    return "";
  }
};

TEST_F(ModrinthSearchTest, SendsTheQueryAndFacetsOfEveryFilterInOrder) {
  // The & and # would cut the query short if they went out unescaped, and the other characters
  // take several UTF-8 bytes each.
  ModrinthSearch wanted = modrinth_search_args("yol & ışık #2 🌲");
  wanted.categories = {"optimization", "utility"};
  // The single category gets a group of its own beside the list. Modrinth joins groups with AND
  // and the values inside one with OR, so this asks for (optimization or utility) and decoration.
  wanted.category = "decoration";
  wanted.loader = "fabric";
  wanted.game_version = "1.20.1";
  wanted.environment = "client";
  wanted.offset = 40;
  auto answer = search_modrinth(wanted);
  ASSERT_TRUE(answer) << answer.error().text();
  EXPECT_EQ((*answer)["total_hits"], 2);  // the fake's two mods, Modrinth's answer as it came

  const auto sent = requests_to(testing::kModrinthApiHost);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].path, "/v2/search");
  const std::string facets =
      R"([["project_type:mod"],["categories:optimization","categories:utility"],["categories:decoration"],)"
      R"(["categories:fabric"],["versions:1.20.1"],["environment:client_and_server","environment:client_only",)"
      R"("environment:client_only_server_optional","environment:singleplayer_only","environment:client_or_server",)"
      R"("environment:client_or_server_prefers_both"]])";
  // Comparing whole vectors also pins the parameter order and rules out extra parameters.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"query", "yol & ışık #2 🌲"}, {"index", "relevance"}, {"facets", facets}, {"offset", "40"}, {"limit", "20"}};
  EXPECT_EQ(testing::decoded_query(sent[0]), expected);
}

TEST_F(ModrinthSearchTest, BuildsOneGroupForTheTypeAloneAndTheServerRowForServers) {
  ModrinthSearch packs = modrinth_search_args();
  packs.project_type = "shader";
  ASSERT_TRUE(search_modrinth(packs));
  // Filters left unset add no group at all, not an empty one.
  EXPECT_EQ(last_facets(), R"([["project_type:shader"]])");

  ModrinthSearch server_side = modrinth_search_args();
  server_side.environment = "server";
  // A raw plus sign in a query is commonly read as a space, so it has to survive the encoding.
  server_side.game_version = "1.20+";
  ASSERT_TRUE(search_modrinth(server_side));
  EXPECT_EQ(last_facets(),
            R"([["project_type:mod"],["versions:1.20+"],["environment:client_and_server","environment:server_only",)"
            R"("environment:server_only_client_optional","environment:dedicated_server_only",)"
            R"("environment:client_or_server","environment:client_or_server_prefers_both"]])");
}

TEST_F(ModrinthSearchTest, RefusesBadFieldsInOrderBeforeSendingAnything) {
  const auto with = [](auto change) {
    ModrinthSearch changed = modrinth_search_args();
    change(changed);
    return changed;
  };
  // Every case but the last breaks one field, so its message names the check that refused it.
  const struct {
    ModrinthSearch search;
    std::string_view message;
  } cases[] = {
      {with([](auto& s) { s.query = std::string(257, 'q'); }), "Arama sınırları geçersiz."},
      {with([](auto& s) {
         // 129 letters of two bytes each make 258 bytes: the limit of 256 counts bytes, not
         // characters.
         s.query.clear();
         for (int i = 0; i < 129; ++i) s.query += "ş";
       }),
       "Arama sınırları geçersiz."},
      {with([](auto& s) { s.limit = 0; }), "Arama sınırları geçersiz."},
      {with([](auto& s) { s.limit = 101; }), "Arama sınırları geçersiz."},
      {with([](auto& s) { s.offset = 100'001; }), "Arama sınırları geçersiz."},
      {with([](auto& s) { s.sort = "Relevance"; }), "Sıralama geçersiz."},
      {with([](auto& s) { s.project_type = "plugin"; }), "İçerik türü geçersiz."},
      {with([](auto& s) { s.categories = std::vector<std::string>(13, "utility"); }), "Çok fazla kategori filtresi."},
      {with([](auto& s) { s.categories = {"utility", "1.20"}; }), "Modrinth kimliği geçersiz."},
      {with([](auto& s) { s.category = ""; }), "Arama filtresi geçersiz."},
      {with([](auto& s) { s.loader = "fab ric"; }), "Arama filtresi geçersiz."},
      {with([](auto& s) { s.game_version = std::string(101, '1'); }), "Arama filtresi geçersiz."},
      {with([](auto& s) { s.environment = "both"; }), "Ortam client veya server olmalı."},
      {with([](auto& s) {
         // Two bad fields at once: the limits message wins, so the limits are checked before the
         // sort.
         s.sort = "popular";
         s.limit = 0;
       }),
       "Arama sınırları geçersiz."},
  };
  for (const auto& c : cases) {
    const auto result = search_modrinth(c.search);
    ASSERT_FALSE(result) << c.message;
    EXPECT_EQ(result.error().text(), c.message);
  }
  EXPECT_EQ(count_to(testing::kModrinthApiHost), 0u);
}

TEST_F(ModrinthSearchTest, AcceptsTheLimitsThemselves) {
  // Each value sits one below a refused one above: 257 bytes, limit 101, offset 100001 and 13
  // categories.
  ModrinthSearch edges = modrinth_search_args(std::string(256, 'q'));
  edges.limit = 100;
  edges.offset = 100'000;
  edges.categories = std::vector<std::string>(12, "utility");
  EXPECT_TRUE(search_modrinth(edges));
  // The lower end of the limit, together with an empty query, which is valid.
  edges.limit = 1;
  edges.query.clear();
  EXPECT_TRUE(search_modrinth(edges));
}

TEST_F(ModrinthSearchTest, TheSameSearchWithinTwoMinutesIsAnsweredFromMemory) {
  ModrinthSearch wanted = modrinth_search_args("lantern");
  wanted.categories = {"utility", "library"};
  ASSERT_TRUE(search_modrinth(wanted));
  // The fake clock stands still between the two calls, so the first answer is still fresh.
  ASSERT_TRUE(search_modrinth(wanted));
  EXPECT_EQ(count_to(testing::kModrinthApiHost), 1u);
  std::swap(wanted.categories[0], wanted.categories[1]);  // another facets text, another request
  ASSERT_TRUE(search_modrinth(wanted));
  EXPECT_EQ(count_to(testing::kModrinthApiHost), 2u);
}

}  // namespace
}  // namespace zenvar
