/*
 * Checks modrinth_get and the helpers around it: the answer cache, the back-off after a rate
 * limit, the size and format limits on bodies, and the error texts. The fixture's test server
 * gives the answers and advance() moves the time, so expiry is tested to the millisecond without
 * waiting. The cache and the back-off carry over from one call to the next within a test, which
 * makes the order of calls significant: an answer read before a limit is hit can still be served
 * after it, and one that was not is refused. The tests without a fixture cover plain functions for
 * waiting times, ids and version matching.
 */
#include "platforms/modrinth_api.h"

#include <gtest/gtest.h>

#include "platforms/modrinth_projects.h"

#include "platform_fixture.h"

namespace zenvar {
namespace {

using namespace std::chrono_literals;
using testing::Answer;
using testing::json_answer;

// The text of a call refused without being sent. It differs from the text for a 429 answer, so a
// test can tell which of the two happened.
constexpr std::string_view kBackOff = "Modrinth istek sınırına ulaşıldı. Bir süre sonra tekrar deneyin.";

class ModrinthApiTest : public testing::PlatformFixture {
 protected:
  // A route of its own for each test's answers.
  void answer(const std::string& path, Answer answer) { server_.on(testing::kModrinthApiHost, "/v2/" + path, std::move(answer)); }
  // Turns a success into "ok", so that comparing with an expected error also fails readably when
  // the call succeeded.
  std::string message(const Result<nlohmann::json>& result) { return result ? "ok" : result.error().message(); }
};

TEST_F(ModrinthApiTest, AnswersFromItsCacheForTwoMinutes) {
  auto first = modrinth_get("project/LntrnLb1", {});
  ASSERT_TRUE(first) << first.error().text();
  EXPECT_EQ((*first)["slug"], "lantern-lib");
  const auto sent = requests_to(testing::kModrinthApiHost);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].path, "/v2/project/LntrnLb1");
  EXPECT_EQ(sent[0].header("User-Agent"), "ZenvarLauncher/1.0.0 (github.com/ZenvarLauncher/ZenvarLauncher)");

  advance(119'999ms);  // 119 whole seconds: still fresh
  EXPECT_EQ(modrinth_get("project/LntrnLb1", {}), first);
  EXPECT_EQ(count_to(testing::kModrinthApiHost), 1u);
  // Completes 120 seconds, the first moment at which the answer is no longer fresh, so the next
  // call goes to the server.
  advance(1ms);
  EXPECT_TRUE(modrinth_get("project/LntrnLb1", {}));
  EXPECT_EQ(count_to(testing::kModrinthApiHost), 2u);
}

// The third call repeats the first and comes from the cache; the second has the same pairs in
// another order and does not.
TEST_F(ModrinthApiTest, SendsQueryPairsFormEncodedInOrderAndKeysTheCacheByThem) {
  const QueryPairs pairs{{"query", "taş & su #1 ✨🌙"}, {"index", "relevance"}};
  ASSERT_TRUE(modrinth_get("search", pairs));
  const QueryPairs reversed{pairs[1], pairs[0]};
  ASSERT_TRUE(modrinth_get("search", reversed));
  ASSERT_TRUE(modrinth_get("search", pairs));
  const auto sent = requests_to(testing::kModrinthApiHost);
  ASSERT_EQ(sent.size(), 2u);  // the order of the pairs is part of the address
  EXPECT_EQ(testing::decoded_query(sent[0]), pairs);
  // Pins the raw form: a space becomes "+", and other bytes outside the plain set become
  // lower-case hex, such as %c5%9f for the two UTF-8 bytes of "ş". Unless "&" and "#" were
  // escaped, they would end the pair or the query.
  EXPECT_EQ(sent[0].query, "query=ta%c5%9f+%26+su+%231+%e2%9c%a8%f0%9f%8c%99&index=relevance");
}

// One 429 holds back the whole service, not just the project that received it. Answers already
// cached are served during the wait because they need no request.
TEST_F(ModrinthApiTest, BacksOffAfterATooManyRequestsAnswer) {
  ASSERT_TRUE(modrinth_get("project/MossTns1", {}));  // cached before the limit is hit
  answer("project/limited", Answer{.status = 429, .headers = {{"Retry-After", "30"}}});
  EXPECT_EQ(message(modrinth_get("project/limited", {})),
            "Modrinth isteği başarısız (HTTP 429 Too Many Requests). Lütfen daha sonra tekrar deneyin.");
  // Taken after the limited call, so an unchanged count later proves that the refused calls were
  // never sent.
  const std::size_t sent = count_to(testing::kModrinthApiHost);

  EXPECT_EQ(message(modrinth_get("project/LntrnLb1", {})), kBackOff);
  EXPECT_TRUE(modrinth_get("project/MossTns1", {}));  // a fresh answer is still served
  advance(29'999ms);
  EXPECT_EQ(message(modrinth_get("project/LntrnLb1", {})), kBackOff);
  EXPECT_EQ(count_to(testing::kModrinthApiHost), sent);
  // Brings the wait to the full 30 seconds of Retry-After, and the next call is sent again.
  advance(1ms);
  EXPECT_TRUE(modrinth_get("project/LntrnLb1", {}));
  EXPECT_EQ(count_to(testing::kModrinthApiHost), sent + 1);
}

// With neither Retry-After nor a reset header the wait is 60 seconds, tried one millisecond before
// its end and at its end.
TEST_F(ModrinthApiTest, ATooManyRequestsAnswerWithoutHeadersBacksOffForAMinute) {
  answer("project/limited", Answer{.status = 429});
  EXPECT_FALSE(modrinth_get("project/limited", {}));
  advance(59'999ms);
  EXPECT_EQ(message(modrinth_get("project/LntrnLb1", {})), kBackOff);
  advance(1ms);
  EXPECT_TRUE(modrinth_get("project/LntrnLb1", {}));
}

// A successful answer can also announce that the limit is used up. Its body is still returned and
// cached, and the wait applies from the next call that needs the server.
TEST_F(ModrinthApiTest, AnExhaustedLimitOnASuccessIsServedCachedAndBlocksTheNextCall) {
  answer("project/other", json_answer(R"({"id":"x"})"));
  answer("project/counted", Answer{.headers = {{"Content-Type", "application/json"}, {"X-Ratelimit-Remaining", "00"}},
                                   .body = R"({"id":"c"})"});
  ASSERT_TRUE(modrinth_get("project/counted", {}));
  // This has to be a path not read before: a cached one would succeed whether or not a back-off
  // was running.
  ASSERT_TRUE(modrinth_get("project/other", {}));  // "00" blocks nothing

  // Here the remaining count is "0", and without Retry-After the reset header sets the wait, so
  // calls are sent again after 12 seconds.
  answer("project/last", Answer{.headers = {{"Content-Type", "application/json"}, {"X-Ratelimit-Remaining", "0"},
                                            {"X-Ratelimit-Reset", "12"}},
                                .body = R"({"id":"l"})"});
  ASSERT_TRUE(modrinth_get("project/last", {}));
  EXPECT_TRUE(modrinth_get("project/last", {}));  // cached
  EXPECT_EQ(message(modrinth_get("project/LntrnLb1", {})), kBackOff);
  advance(12s);
  EXPECT_TRUE(modrinth_get("project/LntrnLb1", {}));
}

// Retry-After is preferred to the reset value, as in the case of "1.5" and "30", and the result is
// kept between 1 and 3600 seconds. So "0.25" and "-5" become 1, and "7200" becomes 3600.
TEST(ModrinthRateLimit, WaitsWhatTheHeadersAskWithinOneSecondAndOneHour) {
  using Header = std::optional<std::string>;
  // Text that is not wholly a finite number counts as no usable value and gives 60: a date, a
  // leading space, a trailing control character, "inf", "NaN", or "1e999", which overflows. Too
  // small is different: "1e-999" is treated as next to nothing and raised to 1. A plus sign and an
  // exponent are accepted, so "2e1" is 20.
  const struct {
    Header retry_after;
    Header reset;
    double seconds;
  } cases[] = {
      {"0", {}, 1},       {"0.25", {}, 1},      {"-5", {}, 1},        {"7200", {}, 3600},
      {" 5", {}, 60},     {"Wed, 21 Oct 2015 07:28:00 GMT", {}, 60}, {{}, {}, 60},
      {{}, "30", 30},     {"1.5", "30", 1.5},   {"2e1", {}, 20},      {"+5", {}, 5},
      {"inf", {}, 60},    {"NaN", {}, 60},      {"1e999", {}, 60},    {"1e-999", {}, 1},
      {"5\x01", {}, 60},  {"", {}, 60},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(modrinth_rate_limit_wait(c.retry_after, c.reset).count(), c.seconds)
        << c.retry_after.value_or("(none)") << " / " << c.reset.value_or("(none)");
  }
}

// The reason phrase in the message goes with the status code; 599 has none and shows the
// placeholder for an unknown code.
TEST_F(ModrinthApiTest, StatusesOutsideSuccessFailWithTheirReasonAndRedirectsAreNotFollowed) {
  // The target is a project the test server does answer, so a followed redirect would show up as a
  // success and as a fifth request.
  answer("project/moved", testing::redirect_to(301, "https://api.modrinth.com/v2/project/LntrnLb1"));
  answer("project/odd", Answer{.status = 599});
  answer("project/down", Answer{.status = 503});
  EXPECT_EQ(message(modrinth_get("project/moved", {})),
            "Modrinth isteği başarısız (HTTP 301 Moved Permanently). Lütfen daha sonra tekrar deneyin.");
  EXPECT_EQ(message(modrinth_get("project/missing", {})),
            "Modrinth isteği başarısız (HTTP 404 Not Found). Lütfen daha sonra tekrar deneyin.");
  EXPECT_EQ(message(modrinth_get("project/odd", {})),
            "Modrinth isteği başarısız (HTTP 599 <unknown status code>). Lütfen daha sonra tekrar deneyin.");
  EXPECT_EQ(message(modrinth_get("project/down", {})),
            "Modrinth isteği başarısız (HTTP 503 Service Unavailable). Lütfen daha sonra tekrar deneyin.");
  EXPECT_EQ(count_to(testing::kModrinthApiHost), 4u);  // the redirect's target was not asked for
}

TEST_F(ModrinthApiTest, BodiesAreCappedAndMustBeJson) {
  // The two quotes count towards the limit, so this JSON text is exactly as long as allowed and
  // its string value is two bytes shorter. The single space added for "project/over" goes past the
  // limit although the JSON would still be valid.
  const std::string exactly_cap = "\"" + std::string(kMaxModrinthAnswerBytes - 2, 'a') + "\"";
  answer("project/cap", json_answer(exactly_cap));
  answer("project/over", json_answer(exactly_cap + " "));
  // 50 MiB of opening brackets is both too long and not JSON. The size message is expected, so the
  // limit takes effect before the text is parsed.
  answer("project/huge", Answer{.body = std::string(50u << 20, '[')});
  answer("project/empty", json_answer(""));
  answer("project/html", Answer{.headers = {{"Content-Type", "text/html"}}, .body = "<html><body>Bakım</body></html>"});
  // Well-formed JSON, but 200 arrays deep: nesting is limited too, and going past it is reported
  // as a parse failure.
  answer("project/deep", json_answer(std::string(200, '[') + std::string(200, ']')));
  // Promises 100 bytes and sends 6, so reading the body fails before there is anything to parse,
  // and the message differs from the one for bad JSON.
  answer("project/cut", Answer{.headers = {{"Content-Length", "100"}}, .body = R"({"id":)"});

  auto cap = modrinth_get("project/cap", {});
  ASSERT_TRUE(cap) << cap.error().text();
  // Borrows the string from the JSON value, since a copy would be as large as the limit itself.
  EXPECT_EQ(cap->get_ref<const std::string&>().size(), kMaxModrinthAnswerBytes - 2);
  EXPECT_EQ(message(modrinth_get("project/over", {})), "Modrinth yanıt boyutu sınırı aşıldı.");
  EXPECT_EQ(message(modrinth_get("project/huge", {})), "Modrinth yanıt boyutu sınırı aşıldı.");
  for (const char* path : {"project/empty", "project/html", "project/deep"}) {
    const auto result = modrinth_get(path, {});
    ASSERT_FALSE(result) << path;
    EXPECT_EQ(result.error().message(), "Modrinth yanıtı çözümlenemedi") << path;
    EXPECT_NE(result.error().cause(), nullptr) << path;  // the JSON reader's reason
  }
  const auto cut = modrinth_get("project/cut", {});
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().message(), "Modrinth yanıtı okunamadı");
  EXPECT_NE(cut.error().cause(), nullptr);

  // Failures are never cached: the mended answer is asked for again.
  answer("project/html", json_answer(R"({"id":"h"})"));
  EXPECT_TRUE(modrinth_get("project/html", {}));
}

TEST_F(ModrinthApiTest, TheMirrorsHostileAnswersAreRefused) {
  // In the mirror's order; the rate limit is asked for last, so its back-off blocks no other.
  const std::string_view expected[] = {
      "Modrinth isteği başarısız (HTTP 429 Too Many Requests). Lütfen daha sonra tekrar deneyin.",
      "Modrinth yanıtı çözümlenemedi", "Modrinth yanıtı okunamadı", "Modrinth yanıt boyutu sınırı aşıldı."};
  for (const std::size_t i : {1, 2, 3, 0}) {
    // One index serves both tables, so expected has to keep the order of kModrinthHostileProjects.
    const std::string project(testing::kModrinthHostileProjects[i]);
    EXPECT_EQ(message(fetch_modrinth_project(project)), expected[i]) << project;
  }
  // Confirms that the 429 from the last turn of the loop did start a back-off.
  EXPECT_EQ(message(modrinth_get("project/LntrnLb1", {})),
            "Modrinth istek sınırına ulaşıldı. Bir süre sonra tekrar deneyin.");
}

// Without a connection there is no status to report, so the message speaks of the connection and
// the client's own error is kept as the cause.
TEST_F(ModrinthApiTest, AnUnreachableServiceIsReportedWithTheClientsReason) {
  route_to_closed_port(testing::kModrinthApiHost);
  const auto result = modrinth_get("project/LntrnLb1", {});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "Modrinth'e bağlanılamadı; internet bağlantınızı kontrol edin");
  ASSERT_NE(result.error().cause(), nullptr);
}

// Ids become part of a request path, which is why dots, slashes, "?", "#" and "%" are refused:
// "../x" would lead to another path and "a%2F" would bring in an escaped slash. Letters outside
// ASCII, as in "çam", are refused as well.
TEST(ModrinthIds, AllowLettersDigitsHyphensAndUnderscoresUpToOneHundredBytes) {
  for (const std::string& id : std::vector<std::string>{"sodium", "AANobbMI", "a", "lantern-lib_2", std::string(100, 'x')}) {
    EXPECT_TRUE(check_modrinth_id(id)) << id;
  }
  for (const std::string& id : std::vector<std::string>{"", std::string(101, 'x'), std::string(200, 'x'), "a.b", "..", "a/b", "../x", "a b",
                               "çam", "a?b", "a#b", "a%2F"}) {
    const auto checked = check_modrinth_id(id);
    ASSERT_FALSE(checked) << id;
    EXPECT_EQ(checked.error().text(), "Modrinth kimliği geçersiz.");
  }
}

// Both conditions have to hold: the game version is listed, and at least one of the wanted loaders
// is. Comparison is exact, so "1.20" does not match "1.20.1" and "Fabric" does not match "fabric".
// An empty list on either side of the loader comparison matches nothing.
TEST(ModrinthVersions, SupportAGameVersionAndOneOfTheLoadersExactly) {
  ModrinthVersion version;
  version.game_versions = {"1.20.1", "1.20.2"};
  version.loaders = {"fabric", "quilt"};
  const std::vector<std::string> fabric{"fabric"};
  const std::vector<std::string> forge_or_quilt{"forge", "quilt"};
  const std::vector<std::string> capitalised{"Fabric"};
  EXPECT_TRUE(version_supports(version, "1.20.1", fabric));
  EXPECT_TRUE(version_supports(version, "1.20.2", forge_or_quilt));
  EXPECT_FALSE(version_supports(version, "1.20", fabric));
  EXPECT_FALSE(version_supports(version, "1.20.1", capitalised));
  EXPECT_FALSE(version_supports(version, "1.20.1", {}));
  version.loaders.clear();
  EXPECT_FALSE(version_supports(version, "1.20.1", fabric));
}

}  // namespace
}  // namespace zenvar
