#include "foundation/remote_image.h"

#include <gtest/gtest.h>

#include "support/test_images.h"
#include <openssl/evp.h>
#include <png.h>

#include <string>
#include <vector>

#include "foundation/base64.h"
#include "foundation/http_client.h"
#include "support/fake_https_server.h"

namespace zenvar {
namespace {

using namespace std::chrono_literals;
using testing::Answer;
using testing::FakeHttpsServer;
using testing::Framing;
using testing::ScopedHttpTestHooks;
using testing::redirect_to;

constexpr std::string_view kBlocked = "Görsel güvenlik nedeniyle engellendi";
constexpr std::string_view kRedirectRefused = "Görsel yönlendirmesi güvenlik nedeniyle reddedildi";
constexpr std::string_view kTypeRefused = "Görsel içerik türü reddedildi.";

TEST(Base64, StandardAlphabetWithPaddingAndUrlSafeWithout) {
  const std::pair<std::string_view, std::string_view> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [bytes, encoded] : vectors) EXPECT_EQ(base64_encode(bytes), encoded) << bytes;
  EXPECT_EQ(base64_encode(std::string("\xfb\xff\x00", 3)), "+/8A");
  EXPECT_EQ(base64url_encode_unpadded(std::string("\xfb\xff", 2)), "-_8");
  EXPECT_EQ(base64url_encode_unpadded("foob"), "Zm9vYg");
  // An input longer than one encoding piece gives what a single OpenSSL call gives.
  std::string long_input(4 * 1024 * 1024 + 1, '\0');
  for (std::size_t i = 0; i < long_input.size(); ++i) long_input[i] = static_cast<char>(i * 7 % 251);
  std::string reference(4 * ((long_input.size() + 2) / 3) + 1, '\0');
  reference.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(reference.data()),
                                                            reinterpret_cast<const unsigned char*>(long_input.data()),
                                                            static_cast<int>(long_input.size()))));
  EXPECT_EQ(base64_encode(long_input), reference);
}

TEST(ImageAddressRule, AllowedAndRefusedAddresses) {
  const std::string_view allowed[] = {
      "https://cdn.modrinth.com/data/AANobbMI/icon.png",
      "https://cdn.modrinth.com:443/data/icon.png",  // the default port written out
      "https://cdn.modrinth.com/icon.png?width=64",  // a query is fine
      "HTTPS://CDN.Modrinth.COM/icon.png",           // the parser lowers scheme and host
      "https://media.forgecdn.net/avatars/1/2/icon.png",
      "https://raw.githubusercontent.com/owner/repo/main/icon.png",
      "https://user-images.githubusercontent.com/1/shot.png",
      "https://github.com/owner/repo/assets/123/shot.png",
      "https://github.com/assets/shot.png",
      "https://i.imgur.com/abc.png",
      "https://i.scdn.co/image/ab67616d",
      "https://mosaic.scdn.co/640/ab67616d",
      "https://image-cdn-ak.spotifycdn.com/image/ab67616d",
  };
  for (std::string_view address : allowed) EXPECT_TRUE(is_allowed_image_url(address)) << address;

  const std::string_view refused[] = {
      "",
      "cdn.modrinth.com/icon.png",  // not absolute
      "/icon.png",
      "http://cdn.modrinth.com/icon.png",
      "ftp://cdn.modrinth.com/icon.png",
      "data:image/png;base64,iVBORw0KGgo=",
      "https://user@cdn.modrinth.com/icon.png",
      "https://user:secret@cdn.modrinth.com/icon.png",
      "https://:secret@cdn.modrinth.com/icon.png",
      "https://cdn.modrinth.com:8443/icon.png",
      "https://cdn.modrinth.com:80/icon.png",
      "https://cdn.modrinth.com/icon.png#top",
      "https://evil.cdn.modrinth.com/icon.png",  // a subdomain
      "https://cdn.modrinth.com./icon.png",      // a trailing dot
      "https://cdn.modrinth.com.evil.example.org/icon.png",
      "https://modrinth.com/icon.png",
      "https://imgur.com/abc.png",
      "https://127.0.0.1/icon.png",
      "https://github.com/owner/repo/raw/main/icon.png",  // GitHub without an "assets" segment
      "https://github.com/owner/repo/Assets/1/shot.png",
      "https://github.com/owner/repo/asset/1/shot.png",
      "https://github.com/owner/repo/assets.png",
      "https://github.com/owner/repo/raw/icon.png?dir=assets",  // the query is not the path
  };
  for (std::string_view address : refused) EXPECT_FALSE(is_allowed_image_url(address)) << address;
}

TEST(ImageAddressRule, RedirectPolicyCountsVisitedAddressesAndChecksTheTarget) {
  const Url target = *Url::parse("https://i.imgur.com/next.png");
  std::vector<Url> visited;
  for (int i = 0; i < 4; ++i) {
    visited.push_back(*Url::parse("https://cdn.modrinth.com/" + std::to_string(i)));
    EXPECT_TRUE(image_redirect_policy(target, visited)) << visited.size();
  }
  visited.push_back(*Url::parse("https://cdn.modrinth.com/4"));
  const auto fifth = image_redirect_policy(target, visited);
  ASSERT_FALSE(fifth);
  EXPECT_EQ(fifth.error().text(), kRedirectRefused);

  const auto off_list = image_redirect_policy(*Url::parse("https://evil.example.org/a.png"),
                                              std::span(visited).first(1));
  ASSERT_FALSE(off_list);
  EXPECT_EQ(off_list.error().text(), kRedirectRefused);
}

// --- Fetching through the loopback fake server ------------------------------------------------


Answer image_answer(std::string body, std::string content_type = "image/png") {
  return Answer{.headers = {{"Content-Type", std::move(content_type)}}, .body = std::move(body)};
}

// True when the error or one of its causes has exactly this message.
bool has_message(const Error& error, std::string_view message) {
  for (const Error* e = &error; e != nullptr; e = e->cause()) {
    if (e->message() == message) return true;
  }
  return false;
}

class RemoteImage : public ::testing::Test {
 protected:
  Result<CachedImage> fetch(const std::string& address, ImageCheck check = check_image,
                             std::string_view key_prefix = "") {
    return fetch_image(address, key_prefix, check, cache_);
  }

  std::size_t request_count() const { return server_.requests().size(); }

  const std::string png_ = testing::encode_png(6, 4, testing::PngPixels::Grey8);
  FakeHttpsServer server_;
  ScopedHttpTestHooks hooks_{server_};
  std::chrono::steady_clock::time_point now_{};
  ImageCache cache_{[this] { return now_; }};
};

TEST_F(RemoteImage, FetchesThePictureAsBase64WithTheLaunchersUserAgent) {
  server_.on("cdn.modrinth.com", "/data/AANobbMI/icon.png", image_answer(png_));
  const auto image = fetch("https://cdn.modrinth.com/data/AANobbMI/icon.png");
  ASSERT_TRUE(image) << image.error().text();
  EXPECT_EQ(*image, (CachedImage{"image/png", base64_encode(png_)}));

  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].header("User-Agent"), "ZenvarLauncher/1.0.0 (github.com/ZenvarLauncher/ZenvarLauncher)");
  EXPECT_EQ(requests[0].header("Authorization"), std::nullopt);
}

TEST_F(RemoteImage, CacheServesRepeatedFetchesForTwoMinutesPerCaller) {
  const std::string address = "https://i.imgur.com/cached.png?size=large";
  server_.on("i.imgur.com", "/cached.png?size=large", image_answer(png_));
  const auto first = fetch(address);
  ASSERT_TRUE(first) << first.error().text();
  now_ += 120s - 1ns;
  EXPECT_EQ(fetch(address), first);
  EXPECT_EQ(request_count(), 1U);

  // The bridge's check keeps its own entry under its own key, so it downloads again.
  const auto sniffed = fetch(address, check_sniffed_image, "sniffed:");
  EXPECT_EQ(sniffed, first);
  EXPECT_EQ(request_count(), 2U);

  // Expired: a failed download changes nothing, a successful one replaces the entry.
  now_ += 1ns;
  server_.on("i.imgur.com", "/cached.png?size=large", Answer{.status = 503});
  EXPECT_FALSE(fetch(address));
  EXPECT_EQ(request_count(), 3U);
  EXPECT_EQ(cache_.stored_characters(), 2 * first->data.size());
  const std::string other = testing::encode_png(2, 2, testing::PngPixels::Grey8);
  server_.on("i.imgur.com", "/cached.png?size=large", image_answer(other));
  EXPECT_EQ(fetch(address), (CachedImage{"image/png", base64_encode(other)}));
  EXPECT_EQ(request_count(), 4U);
  EXPECT_EQ(fetch(address), (CachedImage{"image/png", base64_encode(other)}));
  EXPECT_EQ(request_count(), 4U);
}

TEST_F(RemoteImage, TheProcessWideCacheIsTheDefault) {
  server_.on("i.scdn.co", "/image/process-wide-cache-test", image_answer(png_));
  const std::string address = "https://i.scdn.co/image/process-wide-cache-test";
  ASSERT_TRUE(fetch_image(address, "", check_image));
  ASSERT_TRUE(fetch_image(address, "", check_image));
  EXPECT_EQ(request_count(), 1U);
  EXPECT_TRUE(process_image_cache().find(address));
}

TEST_F(RemoteImage, RefusedAddressesMakeNoRequest) {
  const std::string prefix = "https://cdn.modrinth.com/";
  const std::string longest = prefix + std::string(kMaxImageAddressBytes - prefix.size(), 'a');
  server_.on("cdn.modrinth.com", longest.substr(prefix.size() - 1), image_answer(png_));
  for (const std::string& address : {longest + "a", std::string("https://evil.example.org/a.png"),
                                     std::string("http://cdn.modrinth.com/a.png")}) {
    const auto refused = fetch(address);
    ASSERT_FALSE(refused) << address;
    EXPECT_EQ(refused.error().text(), kBlocked);
  }
  EXPECT_EQ(request_count(), 0U);
  const auto fetched = fetch(longest);
  EXPECT_TRUE(fetched) << fetched.error().text();
}

TEST_F(RemoteImage, ContentTypeIsNormalisedAndLimitedToFourTypes) {
  const std::pair<std::string, bool> cases[] = {
      {"image/png", true},
      {" IMAGE/PNG ; charset=binary ", true},
      {"\tImage/Png;", true},
      {"image/jpg", false},
      {"image/svg+xml", false},
      {"image/pngx", false},
      {"text/plain", false},
      // Anything but visible ASCII and tabs makes the whole header count as missing.
      {"image/png; name=\xc3\xbc", false},
      {"", false},
  };
  for (const auto& [type, accepted] : cases) {
    SCOPED_TRACE(type);
    server_.on("cdn.modrinth.com", "/typed.png", image_answer(png_, type));
    // A fresh cache for each case, so that every case downloads.
    ImageCache cache([this] { return now_; });
    const auto image = fetch_image("https://cdn.modrinth.com/typed.png", "", check_image, cache);
    if (accepted) {
      ASSERT_TRUE(image) << image.error().text();
      EXPECT_EQ(image->mime, "image/png");
    } else {
      ASSERT_FALSE(image);
      EXPECT_EQ(image.error().text(), kTypeRefused);
    }
  }
  // No header at all (an empty body, to which the server adds none).
  server_.on("cdn.modrinth.com", "/untyped.png", Answer{});
  const auto untyped = fetch("https://cdn.modrinth.com/untyped.png");
  ASSERT_FALSE(untyped);
  EXPECT_EQ(untyped.error().text(), kTypeRefused);
}

TEST_F(RemoteImage, EachCallersCheckDecidesOnTheDeclaredType) {
  server_.on("media.forgecdn.net", "/avatars/icon.png", image_answer(png_, "image/jpeg"));
  const auto by_command = fetch("https://media.forgecdn.net/avatars/icon.png");
  ASSERT_FALSE(by_command);
  EXPECT_EQ(by_command.error().text(), kTypeRefused);
  EXPECT_EQ(cache_.stored_characters(), 0U);
  const auto by_bridge = fetch("https://media.forgecdn.net/avatars/icon.png", check_sniffed_image, "sniffed:");
  ASSERT_TRUE(by_bridge) << by_bridge.error().text();
  EXPECT_EQ(by_bridge->mime, "image/png");
  EXPECT_TRUE(cache_.find("sniffed:https://media.forgecdn.net/avatars/icon.png"));
}

TEST_F(RemoteImage, DeclaredLengthOverTheLimitIsRefusedBeforeTheBody) {
  std::string padded = png_;
  padded.resize(kMaxImageBytes + 1, '\0');
  server_.on("cdn.modrinth.com", "/declared.png",
             Answer{.headers = {{"Content-Type", "image/png"}, {"Content-Length", "8388609"}}, .body = padded});
  const auto refused = fetch("https://cdn.modrinth.com/declared.png");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "Görsel çok büyük.");

  // A server that declares the length and then sends less: the refusal comes from the header,
  // not from a body cut short.
  server_.on("cdn.modrinth.com", "/lying.png",
             Answer{.headers = {{"Content-Type", "image/png"}, {"Content-Length", "8388609"}}, .body = png_});
  const auto lying = fetch("https://cdn.modrinth.com/lying.png");
  ASSERT_FALSE(lying);
  EXPECT_EQ(lying.error().text(), "Görsel çok büyük.");
}

TEST_F(RemoteImage, BodyLimitWithoutADeclaredLength) {
  std::string exact = png_;
  exact.resize(kMaxImageBytes, '\0');
  for (Framing framing : {Framing::Close, Framing::Chunked}) {
    SCOPED_TRACE(static_cast<int>(framing));
    ImageCache cache([this] { return now_; });
    server_.on("cdn.modrinth.com", "/exact.png",
               Answer{.headers = {{"Content-Type", "image/png"}}, .body = exact, .framing = framing});
    const auto accepted = fetch_image("https://cdn.modrinth.com/exact.png", "", check_image, cache);
    ASSERT_TRUE(accepted) << accepted.error().text();
    EXPECT_EQ(accepted->data, base64_encode(exact));

    server_.on("cdn.modrinth.com", "/over.png",
               Answer{.headers = {{"Content-Type", "image/png"}}, .body = exact + '\0', .framing = framing});
    const auto refused = fetch_image("https://cdn.modrinth.com/over.png", "", check_image, cache);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "Görsel 8 MB sınırını aşıyor.");
  }
  // Reading stops one byte after the limit: an endless body would otherwise run into the
  // request's time-out.
  server_.on("cdn.modrinth.com", "/endless.png",
             Answer{.headers = {{"Content-Type", "image/png"}},
                    .body = testing::Body::pattern(std::uint64_t{1} << 40),
                    .framing = Framing::Close});
  const auto endless = fetch("https://cdn.modrinth.com/endless.png");
  ASSERT_FALSE(endless);
  EXPECT_EQ(endless.error().text(), "Görsel 8 MB sınırını aşıyor.");
}

TEST_F(RemoteImage, ErrorStatusGivesTheClientsStatusError) {
  server_.on("raw.githubusercontent.com", "/owner/repo/main/gone.png", Answer{.status = 404, .body = "gone"});
  const auto failed = fetch("https://raw.githubusercontent.com/owner/repo/main/gone.png");
  ASSERT_FALSE(failed);
  HttpResponse response;
  response.status = 404;
  response.url = *Url::parse("https://raw.githubusercontent.com/owner/repo/main/gone.png");
  EXPECT_EQ(failed.error(), http_status_error(response));
}

TEST_F(RemoteImage, FollowsFourRedirectsBetweenAllowedHostsAndRefusesTheFifth) {
  // cdn.modrinth.com/0 -> i.imgur.com/1 -> github.com/.../assets/2 -> i.scdn.co/3 -> (relative) i.scdn.co/4
  server_.on("cdn.modrinth.com", "/0", redirect_to(302, "https://i.imgur.com/1"));
  server_.on("i.imgur.com", "/1", redirect_to(301, "https://github.com/owner/repo/assets/2"));
  server_.on("github.com", "/owner/repo/assets/2", redirect_to(307, "https://i.scdn.co/3"));
  server_.on("i.scdn.co", "/3", redirect_to(308, "/4"));
  server_.on("i.scdn.co", "/4", image_answer(png_));
  const auto followed = fetch("https://cdn.modrinth.com/0");
  ASSERT_TRUE(followed) << followed.error().text();
  EXPECT_EQ(followed->data, base64_encode(png_));
  EXPECT_EQ(request_count(), 5U);

  server_.on("i.scdn.co", "/4", redirect_to(302, "https://i.scdn.co/5"));
  server_.on("i.scdn.co", "/5", image_answer(png_));
  const auto fifth = fetch_image("https://cdn.modrinth.com/0", "sniffed:", check_sniffed_image, cache_);
  ASSERT_FALSE(fifth);
  EXPECT_NE(fifth.error().message(), kRedirectRefused);  // the client's redirect error...
  EXPECT_TRUE(has_message(fifth.error(), kRedirectRefused)) << fifth.error().text();  // ...with this cause
  EXPECT_EQ(request_count(), 10U);  // the fifth target is never asked
}

TEST_F(RemoteImage, RedirectOffTheListIsRefused) {
  const std::pair<std::string, std::string> redirects[] = {
      {"/to-foreign.png", "https://evil.example.org/a.png"},
      {"/to-lookalike.png", "https://cdn.modrinth.com.evil.example.org/a.png"},
      {"/to-github-page.png", "https://github.com/owner/repo/raw/a.png"},
      {"/to-port.png", "https://i.imgur.com:8443/a.png"},
  };
  for (const auto& [path, location] : redirects) {
    SCOPED_TRACE(location);
    server_.on("cdn.modrinth.com", path, redirect_to(302, location));
    const auto refused = fetch("https://cdn.modrinth.com" + path);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(has_message(refused.error(), kRedirectRefused)) << refused.error().text();
  }
  for (const auto& request : server_.requests()) EXPECT_EQ(request.host, "cdn.modrinth.com");
}

}  // namespace
}  // namespace zenvar
