#include "foundation/url.h"

#include <gtest/gtest.h>

namespace zenvar {
namespace {

TEST(Url, ParsesPartsWithLowerCaseSchemeAndHostAndNoDefaultPort) {
  auto url = Url::parse("HTTPS://User:Secret@CDN.Modrinth.com:443/data/a%20b.jar?x=1&y=2#top");
  ASSERT_TRUE(url) << url.error().text();
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->host(), "cdn.modrinth.com");
  EXPECT_EQ(url->user(), "User");
  EXPECT_EQ(url->password(), "Secret");
  EXPECT_FALSE(url->port());
  EXPECT_EQ(url->path(), "/data/a%20b.jar");
  EXPECT_EQ(url->query(), "x=1&y=2");
  EXPECT_EQ(url->fragment(), "top");
  EXPECT_EQ(url->text(), "https://User:Secret@cdn.modrinth.com/data/a%20b.jar?x=1&y=2#top");
  EXPECT_EQ(url->without_secrets(), "https://cdn.modrinth.com/data/a%20b.jar");

  auto with_port = Url::parse("https://cdn.modrinth.com:8443/");
  ASSERT_TRUE(with_port);
  EXPECT_EQ(with_port->port(), 8443);
  EXPECT_EQ(with_port->text(), "https://cdn.modrinth.com:8443/");
}

TEST(Url, RefusesWhatIsNotAnAbsoluteAddress) {
  for (const char* text : {"", "cdn.modrinth.com/a", "/relative/path", "https://", "https://exa mple.com/"}) {
    EXPECT_FALSE(Url::parse(text)) << text;
  }
  EXPECT_TRUE(Url::parse("zenvar://localhost/index.html"));
}

TEST(Url, ResolvesRedirectReferences) {
  const Url base = *Url::parse("https://api.modrinth.com/v2/project/abc?x=1");
  EXPECT_EQ(base.resolve("/v3/other")->text(), "https://api.modrinth.com/v3/other");
  EXPECT_EQ(base.resolve("sibling")->text(), "https://api.modrinth.com/v2/project/sibling");
  EXPECT_EQ(base.resolve("https://CDN.modrinth.com/x")->text(), "https://cdn.modrinth.com/x");
  EXPECT_EQ(base.resolve("http://cdn.modrinth.com/x")->scheme(), "http");
}

TEST(Url, QueryParamGivesTheFirstDecodedPair) {
  const Url url = *Url::parse("https://localhost/cb?code=a%20b&code=c&state=x+y&empty=&flag");
  EXPECT_EQ(query_param(url, "code"), "a b");
  EXPECT_EQ(query_param(url, "state"), "x y");
  EXPECT_EQ(query_param(url, "empty"), "");
  EXPECT_EQ(query_param(url, "flag"), "");
  EXPECT_FALSE(query_param(url, "missing"));
  EXPECT_FALSE(query_param(*Url::parse("https://localhost/cb"), "code"));
}

TEST(Url, AppendsFormEncodedQueryPairsInOrder) {
  const std::vector<std::pair<std::string, std::string>> pairs{
      {"query", "a&b#c d=e~f*g+h/ı😀"}, {"facets", R"([["project_type:mod"]])"}, {"empty", ""}};
  const Url url = Url::parse("https://api.modrinth.com/v2/search").value().with_query_pairs(pairs).value();
  EXPECT_EQ(url.text(),
            "https://api.modrinth.com/v2/search?query=a%26b%23c+d%3de%7ef*g%2bh%2f%c4%b1%f0%9f%98%80"
            "&facets=%5b%5b%22project_type%3amod%22%5d%5d&empty=");
  EXPECT_EQ(url.query_pairs(), pairs);  // what the service decodes is what was given

  // Appended after a query already there; no pairs change nothing.
  const Url with_query = *Url::parse("https://api.curseforge.com/v1/mods?x=1");
  const std::vector<std::pair<std::string, std::string>> one{{"y", "2"}};
  EXPECT_EQ(with_query.with_query_pairs(one)->text(), "https://api.curseforge.com/v1/mods?x=1&y=2");
  EXPECT_EQ(with_query.with_query_pairs({})->text(), with_query.text());

  // The encoded text keeps pair lists apart even when their joined texts would look alike.
  const std::vector<std::pair<std::string, std::string>> joined{{"a", "b&c=d"}};
  const std::vector<std::pair<std::string, std::string>> split{{"a", "b"}, {"c", "d"}};
  EXPECT_NE(form_encode_pairs(joined), form_encode_pairs(split));
}

TEST(FormEncode, EscapesAllButUnreservedBytesAndReadsBackAsSent) {
  const std::vector<std::pair<std::string, std::string>> pairs{
      {"scope", "XboxLive.signin offline_access"}, {"redirect_uri", "http://localhost:8080"}, {"x&y=", "ç~-._+%"}};
  const std::string encoded = form_encode_pairs(pairs);
  EXPECT_EQ(encoded,
            "scope=XboxLive.signin+offline_access&redirect_uri=http%3a%2f%2flocalhost%3a8080&x%26y%3d=%c3%a7%7e-._%2b%25");
  EXPECT_EQ(Url::parse("https://localhost/?" + encoded)->query_pairs(), pairs);
  EXPECT_EQ(form_encode_pairs({}), "");
}

}  // namespace
}  // namespace zenvar
