/*
 * Tests the votes, ratings and favourites kept in server-votes.json inside a data folder. The
 * functions take the folder and a clock on each call, so the file is what carries state from one
 * call to the next, and several tests write it by hand to set up a case. Changes are checked
 * through the returned entry, by reading the votes again, or against the exact file text. Reading
 * is lenient and yields fewer or no entries for bad data, while a change reports failure when the
 * file cannot be replaced.
 */
#include "community/server_votes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace zenvar {
namespace {

using testing::read_file_text;
using testing::TempDir;
using testing::write_file;

constexpr std::uint64_t kStart = 1'700'000'000;

struct VotesTest : ::testing::Test {
  TempDir dir;
  std::uint64_t now = kStart;
  // Reads the member at each call, so a test moves time by assigning to now.
  UnixClock clock = [this] { return now; };
};

TEST_F(VotesTest, AVoteADayWithTheTimeLeft) {
  auto first = vote_server(dir.path(), "alpha", clock);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, (Vote{.votes = 1, .last_vote = kStart}));

  struct Case {
    std::uint64_t after;
    const char* refusal;  // none: counted
  };
  // The time left is rounded down to whole minutes: after 1 s, 86,399 s remain, shown as 23 hours
  // 59 minutes, and the last 59 s show as 0 hours 0 minutes.
  const Case cases[] = {
      {0, "Bu sunucuya tekrar oy vermek için 24 saat 0 dakika bekle."},
      {1, "Bu sunucuya tekrar oy vermek için 23 saat 59 dakika bekle."},
      {10, "Bu sunucuya tekrar oy vermek için 23 saat 59 dakika bekle."},
      {86'400 - 59, "Bu sunucuya tekrar oy vermek için 0 saat 0 dakika bekle."},
  };
  for (const Case& c : cases) {
    now = kStart + c.after;
    auto refused = vote_server(dir.path(), "alpha", clock);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), c.refusal);
  }
  // The wait ends at exactly 24 hours, not one second later.
  now = kStart + 86'400;
  auto again = vote_server(dir.path(), "alpha", clock);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->votes, 2u);
  EXPECT_EQ(read_server_votes(dir.path(), clock).at("alpha"), *again);
}

TEST_F(VotesTest, FutureAndOverflowingVoteTimesCountAsNoVote) {
  // The second value would wrap past zero if a day were added to it, so the comparison must not
  // rely on that sum.
  for (const std::uint64_t last : {kStart + 3600, UINT64_MAX - 10}) {
    write_file(dir / "server-votes.json", R"({"alpha":{"votes":4,"last_vote":)" + std::to_string(last) + "}}");
    auto counted = vote_server(dir.path(), "alpha", clock);
    ASSERT_TRUE(counted) << last;
    EXPECT_EQ(*counted, (Vote{.votes = 5, .last_vote = kStart}));
  }
  // The count is already the largest 32-bit value; a further vote is accepted but must not wrap it
  // to 0.
  write_file(dir / "server-votes.json", R"({"alpha":{"votes":4294967295,"last_vote":0}})");
  EXPECT_EQ(vote_server(dir.path(), "alpha", clock)->votes, 4294967295u);
}

TEST_F(VotesTest, RatingsAndFavourites) {
  ASSERT_TRUE(rate_server(dir.path(), "alpha", 4, clock));
  // A rating of 0 clears the stored one, which is why the refusal speaks of 1 to 5.
  EXPECT_EQ(rate_server(dir.path(), "alpha", 0, clock)->rating, std::nullopt);
  EXPECT_EQ(rate_server(dir.path(), "alpha", 5, clock)->rating, 5);
  auto refused = rate_server(dir.path(), "alpha", 6, clock);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "Puan 1 ile 5 arasında olmalı.");
  EXPECT_EQ(*set_server_favorite(dir.path(), "beta", true, clock), (Vote{.favorite = true}));
  // Fixes the file format byte for byte: ids in order, two-space indent, null for no rating, and
  // no newline at the end.
  EXPECT_EQ(read_file_text(dir / "server-votes.json"),
            "{\n  \"alpha\": {\n    \"votes\": 0,\n    \"last_vote\": 0,\n    \"rating\": 5,\n    \"favorite\": false\n  },\n"
            "  \"beta\": {\n    \"votes\": 0,\n    \"last_vote\": 0,\n    \"rating\": null,\n    \"favorite\": true\n  }\n}");
}

TEST_F(VotesTest, ReadingKeepsOnlyValidEntries) {
  // Entries are judged one by one: missing and unknown fields are accepted, but an upper-case id
  // or a rating of 9 drops that entry alone.
  write_file(dir / "server-votes.json",
             R"({"ok":{"votes":1,"extra":true},"Upper":{},"bad-rating":{"rating":9},"none":{"rating":null}})");
  const ServerVotes votes = read_server_votes(dir.path(), clock);
  EXPECT_EQ(votes.size(), 2u);
  EXPECT_TRUE(votes.contains("ok") && votes.contains("none"));
  // A repeated key spoils the whole file, rather than letting the last value win.
  for (const char* broken : {R"({"ok":{"votes":1,"votes":2}})", "not json", "[]"}) {
    write_file(dir / "server-votes.json", broken);
    EXPECT_TRUE(read_server_votes(dir.path(), clock).empty()) << broken;
  }
  std::filesystem::remove(dir / "server-votes.json");
  EXPECT_TRUE(read_server_votes(dir.path(), clock).empty());
}

TEST_F(VotesTest, TheCapKeepsTheMostRecentVotes) {
  std::string text = "{";
  for (int index = 0; index < 2100; ++index) {
    if (index > 0) text += ",";
    // Entry i voted at time i; one of the newest claims a time in the future.
    const std::uint64_t when = index == 2099 ? kStart + 100 : static_cast<std::uint64_t>(index + 1);
    text += "\"s" + std::to_string(index) + "\":{\"last_vote\":" + std::to_string(when) + "}";
  }
  write_file(dir / "server-votes.json", text + "}");
  const ServerVotes votes = read_server_votes(dir.path(), clock);
  // The future time of s2099 ranks as no vote, so it goes first. Of the 2099 others, s0 to s98 are
  // the 99 oldest, which leaves s99 to s2098: 2000 entries.
  ASSERT_EQ(votes.size(), 2000u);
  EXPECT_TRUE(votes.contains("s2098"));
  EXPECT_TRUE(votes.contains("s99"));
  EXPECT_FALSE(votes.contains("s98"));
  EXPECT_FALSE(votes.contains("s2099"));
}

TEST_F(VotesTest, AChangeMovesAnUnreadableFileAsideFirst) {
  write_file(dir / "server-votes.json", "{ broken");
  auto changed = set_server_favorite(dir.path(), "alpha", true, clock);
  ASSERT_TRUE(changed);
  // The unreadable bytes are kept under a new name, so the change can start a fresh file without
  // destroying them.
  EXPECT_EQ(read_file_text(dir / "server-votes.json.bad"), "{ broken");
  EXPECT_TRUE(read_server_votes(dir.path(), clock).at("alpha").favorite);
}

TEST_F(VotesTest, AVotesPathThatIsNoFileIsLeftAlone) {
  ASSERT_TRUE(set_server_favorite(dir.path(), "alpha", true, clock));
  const auto folder = dir / "server-votes.json.dir";
  // A data folder whose votes file cannot be replaced: the target is a folder.
  std::filesystem::create_directories(folder / "server-votes.json");
  auto failed = set_server_favorite(folder, "alpha", true, clock);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "server-votes.json"));
}

}  // namespace
}  // namespace zenvar
