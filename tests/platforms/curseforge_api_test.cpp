/*
 * Runs CurseForge API requests against a fake server and pins down what the caller gets back:
 * parsed JSON, or an error with a fixed Turkish text. The fixture supplies the server, the key
 * store and a clock that moves only through advance, so cache age can be tested to the
 * millisecond. A test sets its canned answers first, makes requests through keys_, then counts
 * what reached each host, which is how a cached, refused or unfollowed request shows itself.
 */
#include "platforms/curseforge_api.h"

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "platforms/curseforge_projects.h"

namespace zenvar {
namespace {

using namespace std::chrono_literals;
using testing::Answer;
using testing::json_answer;


class CurseForgeApiTest : public testing::PlatformFixture {
 protected:
  // Gives keys_ a user key before each test body; a test about a missing key has to build its own
  // CurseForgeKeys.
  CurseForgeApiTest() { store_user_key(testing::kFakeCurseForgeKey); }
  // The path is relative to /v1/, the same form curseforge_get takes.
  void answer(const std::string& path, Answer answer) { server_.on(testing::kCurseForgeApiHost, "/v1/" + path, std::move(answer)); }
  // Turns success into "ok", so a request that wrongly succeeds fails the comparison instead of
  // calling error() on a value.
  std::string text(const Result<nlohmann::json>& result) { return result ? "ok" : result.error().text(); }
};

TEST_F(CurseForgeApiTest, AnswersFromItsCacheForTwoMinutesEvenWithoutAKey) {
  const QueryPairs pairs{{"gameId", "432"}, {"classId", "12"}};
  auto first = curseforge_get(keys_, "categories", pairs);
  ASSERT_TRUE(first) << first.error().text();
  EXPECT_EQ(requests_to(testing::kCurseForgeApiHost)[0].query, "gameId=432&classId=12");
  // One millisecond short of two minutes. The later 1 ms step makes the age exactly 120,000 ms, at
  // which the entry is already expired.
  advance(119'999ms);
  // With no key at all, only the cache can answer, so this also shows that the cache is consulted
  // before the key is looked up.
  const CurseForgeKeys no_key{platform::make_memory_credential_store(), ""};
  EXPECT_EQ(curseforge_get(no_key, "categories", pairs), first);
  EXPECT_EQ(count_to(testing::kCurseForgeApiHost), 1u);
  advance(1ms);
  EXPECT_EQ(text(curseforge_get(no_key, "categories", pairs)),
            "CurseForge API anahtarı ayarlanmadı. Ayarlar › Gelişmiş bölümünden ekleyin.");
}

// The order of the pairs is part of what identifies a cached answer; they are not sorted first, so
// swapping them costs a second request.
TEST_F(CurseForgeApiTest, PairsInAnotherOrderAreAnotherRequest) {
  ASSERT_TRUE(curseforge_get(keys_, "categories", {{"gameId", "432"}, {"classId", "6"}}));
  ASSERT_TRUE(curseforge_get(keys_, "categories", {{"classId", "6"}, {"gameId", "432"}}));
  EXPECT_EQ(count_to(testing::kCurseForgeApiHost), 2u);
}

TEST_F(CurseForgeApiTest, StatusesHaveTheirOwnTexts) {
  answer("s401", Answer{.status = 401});
  answer("s403", Answer{.status = 403});
  answer("s429", Answer{.status = 429, .headers = {{"Retry-After", "60"}}});
  answer("s400", Answer{.status = 400});
  answer("s500", Answer{.status = 500});
  EXPECT_EQ(text(curseforge_get(keys_, "s401", {})), "CurseForge API anahtarı geçersiz veya yetkisiz.");
  EXPECT_EQ(text(curseforge_get(keys_, "s403", {})), "CurseForge API anahtarı geçersiz veya yetkisiz.");
  EXPECT_EQ(text(curseforge_get(keys_, "mods/1", {})), "CurseForge içeriği bulunamadı.");
  EXPECT_EQ(text(curseforge_get(keys_, "s429", {})), "CurseForge istek sınırına ulaşıldı. Biraz sonra tekrar deneyin.");
  EXPECT_TRUE(curseforge_get(keys_, "games/432", {}));  // no back-off after a 429
  EXPECT_EQ(text(curseforge_get(keys_, "s400", {})),
            "Sunucu HTTP 400 Bad Request yanıtı verdi (https://api.curseforge.com/v1/s400)");
  EXPECT_EQ(text(curseforge_get(keys_, "s500", {})),
            "Sunucu HTTP 500 Internal Server Error yanıtı verdi (https://api.curseforge.com/v1/s500)");
  // The error text quotes the request address, so the key must not get in by that way or another.
  EXPECT_EQ(text(curseforge_get(keys_, "s500", {})).find(testing::kFakeCurseForgeKey), std::string::npos);
}

TEST_F(CurseForgeApiTest, RedirectsAreNotFollowedAndBodiesAreCappedJson) {
  // The target is an address that answers well, so following the redirect would succeed; the
  // failure below shows it was not followed.
  answer("moved", testing::redirect_to(302, "https://api.curseforge.com/v1/games/432"));
  answer("moved-with-body", Answer{.status = 302, .headers = {{"Location", "https://example.com/"}}, .body = R"({"a":1})"});
  answer("over", json_answer(std::string(kMaxCurseForgeAnswerBytes + 1, ' ')));
  answer("html", Answer{.body = "<html>Bakım</html>"});
  // Promises 50 bytes but sends 8, so the connection's end must not pass for a complete answer.
  answer("cut", Answer{.headers = {{"Content-Length", "50"}}, .body = R"({"data":)"});

  const auto moved = curseforge_get(keys_, "moved", {});
  ASSERT_FALSE(moved);  // an empty body: the JSON reader's text
  EXPECT_NE(moved.error().text().find("satır 1"), std::string::npos) << moved.error().text();
  EXPECT_EQ(curseforge_get(keys_, "moved-with-body", {}).value()["a"], 1);
  // One request for each of the two redirects; following the first would have made a third.
  EXPECT_EQ(count_to(testing::kCurseForgeApiHost), 2u);
  EXPECT_EQ(text(curseforge_get(keys_, "over", {})), "CurseForge yanıtı çok büyük.");
  EXPECT_FALSE(curseforge_get(keys_, "html", {}));
  EXPECT_FALSE(curseforge_get(keys_, "cut", {}));
}

TEST_F(CurseForgeApiTest, RequestsStayOnTheApiHost) {
  // Resolved as URL references, both forms name another host, so joining them to the API address
  // without a check could carry the key there.
  for (const char* path : {"//example.com/v1/mods", "https://example.com/x"}) {
    EXPECT_EQ(text(curseforge_request(testing::kFakeCurseForgeKey, path, {})), "CurseForge adresi reddedildi.") << path;
  }
  EXPECT_EQ(count_to("example.com"), 0u);
}

TEST_F(CurseForgeApiTest, TheMirrorsHostileAnswersAreRefused) {
  // Matched by index with kCurseForgeHostileProjects, so both must keep the same order. An empty
  // entry asks only that the fetch fails.
  const std::string_view expected[] = {"CurseForge istek sınırına ulaşıldı. Biraz sonra tekrar deneyin.", "",
                                       "", "CurseForge yanıtı çok büyük."};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto project = fetch_curseforge_project(keys_, testing::kCurseForgeHostileProjects[i]);
    ASSERT_FALSE(project) << i;  // the HTML page and the cut body fail with the reader's own text
    if (!expected[i].empty()) {
      EXPECT_EQ(project.error().text(), expected[i]);
    }
  }
}

TEST_F(CurseForgeApiTest, AnUnreachableServiceIsAConnectionFailure) {
  route_to_closed_port(testing::kCurseForgeApiHost);
  const auto result = curseforge_get(keys_, "games/432", {});
  ASSERT_FALSE(result);
  // message() holds only the outer sentence; the lower-level failure must stay reachable through
  // cause().
  EXPECT_EQ(result.error().message(), "CurseForge bağlantısı kurulamadı");
  EXPECT_NE(result.error().cause(), nullptr);
}

}  // namespace
}  // namespace zenvar
