/*
 * Looks up player skins against fake Mojang services and checks both the result and the cache
 * entry left behind. A look-up goes from the name to a profile id, from the id to the session's
 * textures and from there to the picture; a valid uuid skips the first step. The outcome is cached
 * with its time, also when the player has no skin. The tests pass the time in, so entries age
 * without waiting, and the server's request count shows whether the cache or the services
 * answered.
 */
#include "auth/player_skins.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fake_services/account_services.h"
#include "foundation/base64.h"
#include "foundation/http_test_hooks.h"
#include "support/fake_https_server.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

namespace zenvar {
namespace {

using testing::Answer;
using testing::Body;
using testing::encode_png;
using testing::FakeAccountServices;
using testing::FakeHttpsServer;
using testing::FakePlayer;
using testing::ScopedHttpTestHooks;
using testing::TempDir;

// The fake player's id in the undashed form that the session path and the cache key use.
constexpr std::string_view kSkinPlayerId = "853c80ef3c3749fdaa49938b674adae6";
// A fixed time in whole seconds; the same number is expected as the fetched time of cache entries.
const std::chrono::system_clock::time_point kNoon = std::chrono::system_clock::from_time_t(1'735'732'800);

std::string png_skin() { return encode_png(64, 64, testing::PngPixels::Rgb8); }

// A skin is handed out and cached in this form, with the picture's bytes unchanged inside it.
std::string data_url(std::string_view png) { return "data:image/png;base64," + base64_encode(png); }

// Mojang's session answer for a textures value.
Answer session_with(const nlohmann::json& textures, bool encode = true) {
  // The textures are JSON inside JSON: their text is Base64-encoded into the value of a single
  // property. With encode false the text goes in plain, for the case in which decoding has to
  // fail.
  const nlohmann::json answer = {
      {"id", kSkinPlayerId},
      {"name", "Alex"},
      {"properties", {{{"name", "textures"}, {"value", encode ? base64_encode(textures.dump()) : textures.dump()}}}}};
  return Answer{.headers = {{"Content-Type", "application/json"}}, .body = answer.dump()};
}

nlohmann::json skin_at(const std::string& url) { return {{"textures", {{"SKIN", {{"url", url}}}}}}; }

class PlayerSkinTest : public ::testing::Test {
 protected:
  // Tells three outcomes apart: an error, a success without a skin, and a skin. With the default
  // time, repeated calls happen at the same instant, so an entry cached by an earlier call is
  // still fresh.
  Result<std::optional<Skin>> look_up(std::string_view name, std::optional<std::string_view> uuid = std::nullopt,
                                      std::chrono::system_clock::time_point now = kNoon) {
    return fetch_player_skin(data_.path(), name, uuid, now);
  }
  std::optional<CachedSkin> cached(std::string_view key) const {
    const auto path = skin_cache_path(data_.path(), key);
    // A missing file means nothing was cached. A file that cannot be parsed makes value() throw,
    // which fails the test.
    if (!std::filesystem::exists(path)) return std::nullopt;
    return parse_cached_skin(testing::read_file_text(path)).value();
  }
  // Points the session answer at /texture/abc and serves the given picture there. A case that
  // wants another answer at either address sets it after this call.
  void serve_texture(Body picture) {
    server_.on("sessionserver.mojang.com", "/session/minecraft/profile/" + std::string(kSkinPlayerId),
               session_with(skin_at("http://textures.minecraft.net/texture/abc")));
    server_.on("textures.minecraft.net", "/texture/abc", Answer{.body = std::move(picture)});
  }

  // Declared before accounts_, whose player is built from it.
  const std::string skin_ = png_skin();
  TempDir data_;
  // The hooks and the account services refer to the server, so it comes before both.
  FakeHttpsServer server_;
  ScopedHttpTestHooks hooks_{server_};
  FakeAccountServices accounts_{server_, FakePlayer{.skin = skin_, .slim = true}};
};

TEST_F(PlayerSkinTest, ByNameThroughTheThreeServicesThenFromTheCacheForHalfAnHour) {
  const auto skin = look_up("Alex");
  ASSERT_TRUE(skin) << skin.error().text();
  EXPECT_EQ(*skin, (Skin{data_url(skin_), true}));
  const auto requests = server_.requests();
  // One request each for the profile, the session and the picture.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].host + requests[0].path, "api.mojang.com/users/profiles/minecraft/Alex");
  EXPECT_EQ(requests[1].host + requests[1].path, "sessionserver.mojang.com/session/minecraft/profile/" + std::string(kSkinPlayerId));
  // The textures name an http:// address; the picture is fetched over HTTPS all the same.
  EXPECT_EQ(requests[2].host + requests[2].path, "textures.minecraft.net/texture/1a2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4d5e6f708192a3b4c5d6e7f809");
  // The key for a name is the name in lower case behind "name-".
  EXPECT_EQ(cached("name-alex"), (CachedSkin{1'735'732'800, *skin}));

  // At 1799 seconds the entry still answers and the count stays at 3. At 1800 seconds, exactly
  // half an hour, it is out of date and three more requests bring the count to 6.
  EXPECT_EQ(look_up("Alex", std::nullopt, kNoon + std::chrono::seconds(1799)).value(), skin.value());
  EXPECT_EQ(server_.requests().size(), 3u);
  ASSERT_TRUE(look_up("Alex", std::nullopt, kNoon + std::chrono::seconds(1800)));
  EXPECT_EQ(server_.requests().size(), 6u);
  // A clock that went back counts the entry as new.
  ASSERT_TRUE(look_up("Alex", std::nullopt, kNoon - std::chrono::hours(5)));
  EXPECT_EQ(server_.requests().size(), 6u);
}

TEST_F(PlayerSkinTest, AValidUuidIsUsedAsItIsAndKeyedApartFromTheName) {
  // The name would be refused by itself, but it is not looked at when the uuid is valid. The uuid
  // is written with dashes and capitals, yet the entry is kept under the undashed lower-case form.
  const auto skin = look_up("not a name!", "853C80EF-3C37-49FD-AA49-938B674ADAE6");
  ASSERT_TRUE(skin) << skin.error().text();
  ASSERT_TRUE(*skin);
  EXPECT_EQ(server_.requests().size(), 2u);  // no profile lookup
  EXPECT_TRUE(cached(kSkinPlayerId));
  EXPECT_FALSE(cached("name-alex"));

  // A uuid with a blank around it is no uuid: the name decides.
  ASSERT_TRUE(look_up("Alex", " 853c80ef3c3749fdaa49938b674adae6"));
  EXPECT_TRUE(cached("name-alex"));
}

TEST_F(PlayerSkinTest, UnknownPlayersAndPlayersWithoutASkinHaveNoneAndThatIsCachedToo) {
  const auto unknown = look_up("Nobody");
  ASSERT_TRUE(unknown) << unknown.error().text();
  // An unknown player is a success without a skin, not an error.
  EXPECT_EQ(*unknown, std::nullopt);
  EXPECT_EQ(cached("name-nobody"), (CachedSkin{1'735'732'800, std::nullopt}));
  const std::size_t requests = server_.requests().size();
  EXPECT_EQ(look_up("Nobody").value(), std::nullopt);
  // The cached "none" answers the second look-up without a request.
  EXPECT_EQ(server_.requests().size(), requests);

  // A session answer whose textures are empty describes a player without a skin. Alex has not been
  // looked up in this test, so no entry hides the new answer.
  server_.on("sessionserver.mojang.com", "/session/minecraft/profile/" + std::string(kSkinPlayerId),
             session_with({{"textures", nlohmann::json::object()}}));
  EXPECT_EQ(look_up("Alex").value(), std::nullopt);
}

TEST_F(PlayerSkinTest, WhenTheServicesCannotAnswerAnOldEntryStandsIn) {
  // Nothing listens where the services are looked for.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, so the system picks a free one when binding. getsockname reads it back,
  // and closing the socket leaves a port that refuses connections.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  const std::string closed_port = std::to_string(ntohs(address.sin_port));

  // Fills the cache while the services still answer.
  ASSERT_TRUE(look_up("Alex"));
  // Sends connections for api.mojang.com to the closed port, in place of the address the fixture's
  // hooks gave. The first step of a look-up by name is enough to make it fail.
  set_http_test_hooks(HttpTestHooks{.connect_to = {"api.mojang.com:443:127.0.0.1:" + closed_port},
                                    .ca_file = server_.ca_file().string()});
  // Three hours is past the half hour, so the services are tried before the old entry is used.
  const auto stale = look_up("Alex", std::nullopt, kNoon + std::chrono::hours(3));
  ASSERT_TRUE(stale) << stale.error().text();
  EXPECT_EQ(*stale, (Skin{data_url(skin_), true}));
  EXPECT_EQ(cached("name-alex")->fetched, 1'735'732'800u);  // nothing written on failure

  // Steve has no entry to fall back on, so the failure reaches the caller.
  const auto none = look_up("Steve");
  ASSERT_FALSE(none);
  EXPECT_TRUE(none.error().text().starts_with("Mojang profil servisine ulaşılamadı: Sunucu bağlantıyı reddetti"))
      << none.error().text();
}

TEST_F(PlayerSkinTest, BadAnswersFailWithTheirTextAndCacheNothing) {
  const std::string profile_path = "/users/profiles/minecraft/Alex";
  const std::string session_path = "/session/minecraft/profile/" + std::string(kSkinPlayerId);
  // Starts as a real PNG and is one byte over the limit, so its size alone is the reason to refuse
  // it.
  std::string oversized_png = png_skin();
  oversized_png.resize(kMaxSkinBytes + 1, '\0');
  struct Case {
    const char* what;
    // The lambdas capture the fixture and local values, which a plain function pointer could not
    // hold.
    std::function<void()> arrange;
    // An error that ends in ": " is compared as a beginning only, because a cause follows it; the
    // others must match whole.
    std::string error;
  };
  const Case cases[] = {
      {"a profile without id",
       [&] { server_.on("api.mojang.com", profile_path, Answer{.body = R"({"name":"Alex"})"}); },
       "Mojang yanıtında oyuncu kimliği yok"},
      {"a profile id that is no uuid",
       [&] { server_.on("api.mojang.com", profile_path, Answer{.body = R"({"id":"abc","name":"Alex"})"}); },
       "Mojang yanıtında oyuncu kimliği yok"},
      {"a profile service in trouble", [&] { server_.on("api.mojang.com", profile_path, Answer{.status = 500}); },
       "Sunucu HTTP 500 Internal Server Error yanıtı verdi (https://api.mojang.com/users/profiles/minecraft/Alex)"},
      {"a profile answer that is no JSON",
       [&] { server_.on("api.mojang.com", profile_path, Answer{.body = "<html>"}); },
       "Mojang yanıtı okunamadı: JSON söz dizimi hatası (satır 1, sütun 1)"},
      {"textures that are no Base64",
       [&] { server_.on("sessionserver.mojang.com", session_path, session_with(skin_at("x"), false)); },
       "Skin verisi çözülemedi: "},
      {"a picture on another host",
       [&] {
         server_.on("sessionserver.mojang.com", session_path, session_with(skin_at("https://evil.example.org/texture/abc")));
       },
       "Beklenmeyen skin adresi."},
      {"a picture beside the texture path",
       [&] {
         // This host begins with the texture service's name, so comparing the beginning of the
         // address would let it through. The whole host has to match.
         server_.on("sessionserver.mojang.com", session_path,
                    session_with(skin_at("https://textures.minecraft.net.evil.example.org/texture/abc")));
       },
       "Beklenmeyen skin adresi."},
      {"a picture that redirects to another host",
       [&] {
         serve_texture(Body(png_skin()));
         // Set after serve_texture, which would otherwise put the plain picture back at this
         // address.
         server_.on("textures.minecraft.net", "/texture/abc", testing::redirect_to(302, "https://evil.example.org/texture/abc"));
         // The target serves a good skin, so the look-up can fail only because the redirect is
         // refused.
         server_.on("evil.example.org", "/texture/abc", Answer{.body = png_skin()});
       },
       "Yönlendirme izlenemedi (https://textures.minecraft.net/texture/abc): Skin yönlendirmesi reddedildi."},
      {"a picture that redirects beside the texture path",
       [&] {
         serve_texture(Body(png_skin()));
         // Stays on the texture host but leaves /texture/, so the path is checked along with the
         // host.
         server_.on("textures.minecraft.net", "/texture/abc", testing::redirect_to(302, "/elsewhere/abc"));
         server_.on("textures.minecraft.net", "/elsewhere/abc", Answer{.body = png_skin()});
       },
       "Yönlendirme izlenemedi (https://textures.minecraft.net/texture/abc): Skin yönlendirmesi reddedildi."},
      {"a session answer that redirects to another host",
       [&] {
         server_.on("sessionserver.mojang.com", session_path,
                    testing::redirect_to(302, "https://evil.example.org" + session_path));
         // This answer would lead to an allowed picture address; the redirect of the session
         // request itself is what must be refused.
         server_.on("evil.example.org", session_path, session_with(skin_at("https://textures.minecraft.net/texture/abc")));
       },
       "Mojang oturum servisine ulaşılamadı: Yönlendirme izlenemedi (https://sessionserver.mojang.com" + session_path +
           "): Skin yönlendirmesi reddedildi."},
      {"a picture that is no PNG", [&] { serve_texture(Body("GIF89a not a skin")); }, "Skin dosyası geçersiz."},
      {"a picture of 262,145 bytes", [&] { serve_texture(Body(oversized_png)); }, "Skin dosyası geçersiz."},
      {"a picture of 1 GiB", [&] { serve_texture(Body::pattern(std::uint64_t{1} << 30)); }, "Skin dosyası geçersiz."},
      {"a PNG beyond the image limits",
       [&] { serve_texture(Body(encode_png(8193, 1))); },
       "Skin dosyası geçersiz: "},
      {"an invalid name", [] {}, "Geçersiz oyuncu adı."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts the usual answers back on the shared server, so nothing from the previous case remains.
    // It has to come before arrange(), whose changes it would overwrite.
    const FakeAccountServices fresh(server_, FakePlayer{.skin = skin_});
    c.arrange();
    // The name case arranges no answer and is picked out by its expected text; the others look up
    // Alex.
    const auto skin = look_up(c.error == "Geçersiz oyuncu adı." ? "a-b" : "Alex");
    ASSERT_FALSE(skin);
    if (c.error.ends_with(": ")) {
      EXPECT_TRUE(skin.error().text().starts_with(c.error)) << skin.error().text();
    } else {
      EXPECT_EQ(skin.error().text(), c.error);
    }
    // The folder must not even exist. The cases share one data directory, so an entry left by one
    // could also answer for the next.
    EXPECT_FALSE(std::filesystem::exists(data_ / "skins"));
  }
}

TEST_F(PlayerSkinTest, PicturesUpToTheLimitAreTakenAndOnlyWholeCacheEntriesCount) {
  std::string largest = png_skin();
  largest.resize(kMaxSkinBytes, '\0');  // bytes after the picture's end are no concern of a header check
  serve_texture(Body(largest));
  const auto skin = look_up("Alex");
  ASSERT_TRUE(skin) << skin.error().text();
  // The padding is part of the result: the bytes are passed on as received, not cut at the
  // picture's end.
  EXPECT_EQ((*skin)->data_url, data_url(largest));

  // Empty, 17 characters long, with a dash and with a space: the name is held to the same rule as
  // an offline player's.
  for (const char* names : {"", "ABCDEFGHIJKLMNOPQ", "a-b", "a b"}) {
    EXPECT_EQ(look_up(names).error().text(), "Geçersiz oyuncu adı.") << names;
  }

  // An entry whose picture is no PNG (written by hand, or cut short) is looked up again.
  testing::write_file(skin_cache_path(data_.path(), "name-alex"),
                      R"({"fetched":1735732800,"skin":{"data_url":"data:image/png;base64,R0lGODlh","slim":false}})");
  // The entry's time equals the look-up's, so by age it would still count. The three further
  // requests show that its picture was checked as well.
  const std::size_t requests = server_.requests().size();
  ASSERT_TRUE(look_up("Alex"));
  EXPECT_EQ(server_.requests().size(), requests + 3);

  // A picture may move within the texture service.
  serve_texture(Body(skin_));
  // The target is still under /texture/ on the same host, so this redirect is followed, unlike the
  // one to /elsewhere/.
  server_.on("textures.minecraft.net", "/texture/abc", testing::redirect_to(302, "/texture/def"));
  server_.on("textures.minecraft.net", "/texture/def", Answer{.body = skin_});
  // Looked up by id, which has a key of its own, so the entry just stored under name-alex does not
  // answer.
  const auto moved = look_up("Alex", kSkinPlayerId);
  ASSERT_TRUE(moved) << moved.error().text();
  EXPECT_EQ((*moved)->data_url, data_url(skin_));
}

}  // namespace
}  // namespace zenvar
