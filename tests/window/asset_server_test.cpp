/*
 * Follows a request from its path to the answer the page receives. resolve_request_key turns the
 * path into the key of a stored asset, falling back to the main page, and content_type_of chooses
 * a type from that key and the asset's bytes. serve_request joins the two with the bytes and, for
 * HTML pages, adds the content policy with the script digests. Most tests share the small set of
 * assets built by site().
 */
#include "window/asset_server.h"

#include <gtest/gtest.h>

#include <string>

#include "test_asset_set.h"
#include "window/content_policy.h"

namespace zenvar {
namespace {

using testing::TestAssetSet;

// The PNG signature is eight bytes long; the text after it only stands for the remaining content.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";
// The length is given because the literal contains zero bytes, at which a string built from the
// bare literal would end: four groups of four bytes make 16.
const std::string kWebp = std::string("RIFF\x10\0\0\0WEBPVP8 ", 16);

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// The first digest list goes to every page, the last argument adds digests for a single page. The
// key made of three escaped bytes is U+FFFD in UTF-8, the target for a path that does not decode
// cleanly.
TestAssetSet site() {
  return TestAssetSet({{"/index.html", "<!doctype html><div id=root></div>"},
                       {"/assets/app-1.js", "console.log(1)"},
                       {"/assets/style-1.css", "body{}"},
                       {"/settings.html", "<p>settings</p>"},
                       {"/docs/index.html", "<p>docs</p>"},
                       {"/\xEF\xBF\xBD", "replacement"}},
                      {"'sha256-A'", "'sha256-B'"}, {{"/settings.html", {"'sha256-inline'"}}});
}

TEST(ResolveRequestKey, FindsTheAssetOrFallsBackToThePage) {
  const TestAssetSet assets = site();
  const std::string slashes(8192, '/');
  struct Case {
    std::string path;
    std::string key;
  };
  // A path may match a key as it is, with ".html" added (/settings) or with "/index.html" added
  // (/docs); the rest get the main page. Escapes are decoded before the lookup, so %61 is "a" and
  // %2F separates folders.
  const Case cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/assets/app-1.js", "/assets/app-1.js"},
      {"/assets/app-1.js/", "/assets/app-1.js"},  // one trailing "/" goes
      {"/assets/app-1.js//", "/index.html"},      // only one
      {"/assets/%61pp-1.js", "/assets/app-1.js"},
      {"/assets%2Fapp-1.js", "/assets/app-1.js"},
      {"/settings", "/settings.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/words-without-extension", "/index.html"},
      {"/assets/missing-2.js", "/index.html"},
      {"/%FF", "/\xEF\xBF\xBD"},  // ill-formed UTF-8 becomes U+FFFD
      {"/%00", "/index.html"},
      {"/%2e%2e", "/index.html"},
      {"/%2e%2e/%2e%2e/etc/passwd", "/index.html"},
      {"/../index.html", "/index.html"},
      {slashes, "/index.html"},
  };
  for (const Case& c : cases) {
    // Cut to 64 characters, so that a failure on the 8192 slashes stays readable.
    SCOPED_TRACE(c.path.size() > 64 ? c.path.substr(0, 64) + "…" : c.path);
    EXPECT_EQ(resolve_request_key(assets.set(), c.path), c.key);
  }
}

TEST(ContentTypeOf, PicturesByTheirBytesEverythingElseByExtension) {
  struct Case {
    std::string key;
    std::string bytes;
    std::string type;
  };
  // A known picture signature wins over the extension, so PNG bytes under a .js key give
  // image/png. Without one the extension decides, and an extension with no known type gives
  // application/octet-stream.
  const Case cases[] = {
      {"/index.html", "<html>", "text/html"},
      {"/assets/app-1.js", "x", "text/javascript"},
      {"/assets/style-1.css", "x", "text/css"},
      {"/assets/icon-1.svg", "<svg/>", "image/svg+xml"},
      {"/assets/icon-1.svg", kPng, "image/svg+xml"},  // never sniffed
      {"/assets/logo-1.png", kPng, "image/png"},
      {"/assets/logo-1.bin", kPng, "image/png"},
      {"/assets/family-1.webp", kWebp, "image/webp"},
      {"/assets/family-1.webp", "not a picture", "image/webp"},
      {"/assets/misnamed-1.js", kPng, "image/png"},
      {"/assets/data-1.bin", "x", "application/octet-stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(content_type_of(c.key, bytes_of(c.bytes)), c.type);
  }
}

TEST(ContentPolicy, ProductionPolicyInItsOrder) {
  EXPECT_EQ(production_policy(),
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
            "connect-src 'self'; media-src 'self' blob:; object-src 'none'; base-uri 'self'");
}

TEST(ServeRequest, PagesCarryThePolicyWithTheScriptDigests) {
  const TestAssetSet assets = site();
  struct Case {
    std::string path;
    std::string key;
    std::string type;
    std::optional<std::string> script_src;  // none: no policy header
  };
  // The digests follow 'self': first those shared by all pages, then the page's own. The policy
  // goes with the asset served, not the path asked for, so /somewhere gets the main page's.
  const Case cases[] = {
      {"/", "/index.html", "text/html", "script-src 'self' 'sha256-A' 'sha256-B'"},
      {"/somewhere", "/index.html", "text/html", "script-src 'self' 'sha256-A' 'sha256-B'"},
      {"/settings", "/settings.html", "text/html", "script-src 'self' 'sha256-A' 'sha256-B' 'sha256-inline'"},
      {"/assets/app-1.js", "/assets/app-1.js", "text/javascript", std::nullopt},
      {"/assets/style-1.css", "/assets/style-1.css", "text/css", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto served = serve_request(assets.set(), c.path);
    ASSERT_TRUE(served) << served.error().text();
    EXPECT_EQ(served->key, c.key);
    EXPECT_EQ(served->content_type, c.type);
    auto stored = find_asset(assets.set(), c.key);
    // Two levels: the lookup worked, and it found an asset.
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ(served->bytes, **stored);
    if (!c.script_src) {
      EXPECT_FALSE(served->content_security_policy);
      continue;
    }
    ASSERT_TRUE(served->content_security_policy);
    // The production policy with only script-src extended; the other directives keep their text
    // and order.
    EXPECT_EQ(*served->content_security_policy,
              "default-src 'self'; " + *c.script_src +
                  "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; connect-src 'self'; "
                  "media-src 'self' blob:; object-src 'none'; base-uri 'self'");
  }
}

TEST(ServeRequest, FailsOnlyWithoutAPageOrWithADamagedAsset) {
  // With no main page there is nothing to fall back to, so even "/" has no key.
  const TestAssetSet no_page({{"/assets/app-1.js", "x"}}, {});
  EXPECT_FALSE(resolve_request_key(no_page.set(), "/"));
  auto served = serve_request(no_page.set(), "/");
  ASSERT_FALSE(served);
  EXPECT_EQ(served.error().text(), "Arayüz sayfası bu derlemede yok");

  const TestAssetSet assets = site();
  std::vector<EmbeddedAsset> damaged(assets.set().assets.begin(), assets.set().assets.end());
  // A recorded size one larger than the real content is what makes each asset count as damaged.
  for (EmbeddedAsset& asset : damaged) asset.size += 1;
  const AssetSet damaged_set{damaged, {}, {}};
  auto page = serve_request(damaged_set, "/");
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error().text(), "Arayüz dosyası bozuk: /index.html");
  // An unknown key is not an error: the lookup succeeds and holds nothing, unlike the damaged
  // asset above.
  auto missing = find_asset(assets.set(), "/nothing.html");
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
}

}  // namespace
}  // namespace zenvar
