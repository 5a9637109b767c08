// The interface as this build embedded it: what the generator made of the built folder.

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <algorithm>
#include <regex>
#include <string>

#include "foundation/base64.h"
#include "window/asset_server.h"

namespace zenvar {
namespace {

// The explicit list of iterators copies the bytes as they are, zeros included, so scripts keep
// their exact content for hashing.
std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string digest_source(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  // The digest's length is passed because its 32 raw bytes may hold zeros, which would cut short a
  // view made from the pointer alone. The single quotes are part of a hash source in a
  // Content-Security-Policy.
  return "'sha256-" + base64_encode(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest)) + "'";
}

TEST(EmbeddedAssets, EveryAssetDecompressesUnderASortedUniqueKey) {
  const AssetSet& set = embedded_interface_assets();
  ASSERT_FALSE(set.assets.empty());
  EXPECT_TRUE(std::ranges::is_sorted(set.assets, {}, &EmbeddedAsset::key));
  // adjacent_find compares neighbours, so it rules out duplicates only together with the sorted
  // order checked above.
  EXPECT_EQ(std::ranges::adjacent_find(set.assets, {}, &EmbeddedAsset::key), set.assets.end());
  for (const EmbeddedAsset& asset : set.assets) {
    SCOPED_TRACE(asset.key);
    EXPECT_TRUE(asset.key == "/index.html" || asset.key.starts_with("/assets/"));
    auto bytes = find_asset(set, asset.key);
    // The outer result and the value inside it must both hold before the size is read through
    // them.
    ASSERT_TRUE(bytes && *bytes);
    EXPECT_EQ((*bytes)->size(), asset.size);
  }
}

TEST(EmbeddedAssets, TheScriptDigestsAreThoseOfTheScriptsAndThePageHasNoInlineScript) {
  const AssetSet& set = embedded_interface_assets();
  std::vector<std::string> expected;
  for (const EmbeddedAsset& asset : set.assets) {
    // Digests are gathered in the key order of the assets, so the comparison below also fixes the
    // order of script_digests.
    if (asset.key.ends_with(".js")) expected.push_back(digest_source(text_of(**find_asset(set, asset.key))));
  }
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(std::ranges::equal(set.script_digests, expected));
  ASSERT_EQ(set.page_digests.size(), 1u);
  EXPECT_EQ(set.page_digests.front().page, "/index.html");
  EXPECT_TRUE(set.page_digests.front().digests.empty());

  auto page = serve_request(set, "/");
  ASSERT_TRUE(page) << page.error().text();
  // The page's policy must name the scripts' digests, not merely the set that describes them.
  for (const std::string& digest : expected) EXPECT_NE(page->content_security_policy->find(digest), std::string::npos);
}

TEST(EmbeddedAssets, ThePageLoadsItsScriptAndStyleSheetFromTheSet) {
  const AssetSet& set = embedded_interface_assets();
  const std::string page = text_of(**find_asset(set, "/index.html"));
  EXPECT_NE(page.find("<html lang=\"tr\">"), std::string::npos);
  EXPECT_NE(page.find("<title>ZenvarLauncher</title>"), std::string::npos);
  EXPECT_NE(page.find("<div id=\"root\"></div>"), std::string::npos);
  // The raw string needs the delimiter re because the pattern itself contains a parenthesis
  // followed by a quote, which would end a plain one.
  const std::regex reference(R"re((?:src|href)="(/assets/[^"]+)")re");
  int references = 0;
  for (std::sregex_iterator it(page.begin(), page.end(), reference), end; it != end; ++it, ++references) {
    const std::string key = (*it)[1];
    auto served = serve_request(set, key);
    ASSERT_TRUE(served) << key;
    EXPECT_EQ(served->key, key);
  }
  // The exact count also keeps the loop from passing when the pattern matches nothing.
  EXPECT_EQ(references, 2);  // the module script and the style sheet
}

}  // namespace
}  // namespace zenvar
