/*
 * Feeds JSON texts to read_news_feed and compares the entries it returns, or its error texts, with
 * the expected ones. A feed and its entries may each be an object with named keys or an array with
 * fixed positions. The reader works on raw text, so it can report repeated keys and leftover
 * characters. feed_of wraps entries in a feed object, while cases about the outer shape pass their
 * whole text.
 */
#include "records/services/news_feed.h"

#include <gtest/gtest.h>

#include "support/read_errors.h"

namespace zenvar {
namespace {

using testing::error_text;
using testing::has_place;
using testing::without_place;

// A feed of the given entries (JSON texts joined by commas).
std::string feed_of(const std::string& entries) { return R"({"version":1,"entries":[)" + entries + "]}"; }

TEST(NewsFeed, ReadsEntriesWithAndWithoutTheirOptionalFields) {
  // The entries cover unknown keys (id, tag, the picture's dimensions), null optional fields, and
  // the array form, ordered title, date, link, picture, category, news types. Whitespace appended
  // after the feed must not count as trailing characters.
  const std::string body = feed_of(R"(
    {"title":"Caves & Cliffs","date":"2021-06-08T15:00:00Z","readMoreLink":"https://www.minecraft.net/a",
     "playPageImage":{"title":"cover","url":"/v2/images/a.jpg","dimensions":{"width":1,"height":2}},
     "category":"Minecraft: Java Edition","newsType":["News","Java"],"id":"a","tag":null},
    {"title":"T","date":"D","playPageImage":null,"category":null,"newsType":[]},
    ["A","B",null,["/v2/images/b.png"],"Java",null]
  )") + "\n \t";
  auto feed = read_news_feed(body);
  ASSERT_TRUE(feed) << feed.error().text();
  ASSERT_EQ(feed->entries.size(), 3U);
  EXPECT_EQ(feed->entries[0],
            (NewsEntry{"Caves & Cliffs", "2021-06-08T15:00:00Z", "https://www.minecraft.net/a",
                       Picture{"/v2/images/a.jpg"}, "Minecraft: Java Edition",
                       std::vector<std::string>{"News", "Java"}}));
  // An empty newsType is expected as an explicit empty list, unlike the null in the third entry,
  // which is expected as {}.
  EXPECT_EQ(feed->entries[1], (NewsEntry{"T", "D", {}, {}, {}, std::vector<std::string>{}}));
  EXPECT_EQ(feed->entries[2], (NewsEntry{"A", "B", {}, Picture{"/v2/images/b.png"}, "Java", {}}));

  auto bare = read_news_feed(feed_of(R"({"date":"D","title":"T"})"));
  ASSERT_TRUE(bare) << bare.error().text();
  EXPECT_EQ(bare->entries.at(0), (NewsEntry{"T", "D", {}, {}, {}, {}}));
  EXPECT_TRUE(read_news_feed(R"({"entries":[]})").value().entries.empty());
  // As an array, a feed has one element, its entry list: [[]] is a feed without entries, while []
  // fails below with length 0.
  EXPECT_TRUE(read_news_feed(R"([[]])").value().entries.empty());
}

TEST(NewsFeed, ReadFailures) {
  struct Case {
    std::string body;
    const char* message;
  };
  // With title and date both absent, title is named. An entry array needs exactly six elements:
  // five give a length error, and a seventh is reported as trailing characters.
  const Case cases[] = {
      {feed_of(R"({"title":"T","date":"D","playPageImage":"/v2/images/a.jpg"})"),
       "invalid type: string \"/v2/images/a.jpg\", expected struct Picture"},
      {feed_of(R"({"title":"T","date":"D","playPageImage":{"path":"x"}})"), "missing field `url`"},
      {feed_of(R"({"title":"T","date":"D","playPageImage":{"url":null}})"), "invalid type: null, expected a string"},
      {feed_of(R"({"title":"T","date":"D"},{"title":"U"})"), "missing field `date`"},
      {feed_of(R"({"category":"Java"})"), "missing field `title`"},
      {feed_of(R"({"title":"T","date":null})"), "invalid type: null, expected a string"},
      {feed_of(R"({"title":"T","date":"D","newsType":["Java",1]})"), "invalid type: integer `1`, expected a string"},
      {feed_of(R"({"title":"T","date":"D","newsType":"Java"})"), "invalid type: string \"Java\", expected a sequence"},
      {feed_of(R"({"title":"T","title":"T","date":"D"})"), "duplicate field `title`"},
      {feed_of(R"(["A","B",null,null,"Java"])"), "invalid length 5, expected struct Entry with 6 elements"},
      {feed_of(R"(["A","B",null,null,"Java",null,null])"), "trailing characters"},
      {feed_of(R"("news")"), "invalid type: string \"news\", expected struct Entry"},
      {R"({"articles":[]})", "missing field `entries`"},
      {R"({"entries":null})", "invalid type: null, expected a sequence"},
      {R"({"entries":[],"entries":[]})", "duplicate field `entries`"},
      {R"([])", "invalid length 0, expected struct Feed with 1 element"},
      {R"([[],[]])", "trailing characters"},
      {R"({"entries":[]} {"entries":[]})", "trailing characters"},
      {R"(null)", "invalid type: null, expected struct Feed"},
  };
  for (const Case& c : cases) {
    const std::string message = error_text(read_news_feed(c.body));
    // The place is taken off before comparing so that the table needs no positions; has_place
    // checks it separately.
    EXPECT_EQ(without_place(message), c.message) << c.body;
    EXPECT_TRUE(has_place(message)) << message;
  }
}

}  // namespace
}  // namespace zenvar
