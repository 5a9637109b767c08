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

TEST(FormEncode, EscapesAllButUnreservedBytesAndReadsBackAsSent) {
  const std::vector<std::pair<std::string, std::string>> pairs{
      {"scope", "XboxLive.signin offline_access"}, {"redirect_uri", "http://localhost:8080"}, {"x&y=", "ç~-._+%"}};
  const std::string encoded = form_encode(pairs);
  EXPECT_EQ(encoded,
            "scope=XboxLive.signin+offline_access&redirect_uri=http%3A%2F%2Flocalhost%3A8080&x%26y%3D=%C3%A7~-._%2B%25");
  EXPECT_EQ(Url::parse("https://localhost/?" + encoded)->query_pairs(), pairs);
  EXPECT_EQ(form_encode({}), "");
}

}  // namespace
}  // namespace zenvar
