/*
 * Tests the control of desktop media players over D-Bus against fake players on the same bus. The
 * fixture first makes sure the bus is there and has no players. The tests then compare the outcome
 * the caller sees with the calls the fake player noted, and the last one goes through the Spotify
 * session, with a local HTTPS server in the Web API's place.
 */
#include "platform/media_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "community/spotify_player.h"
#include "fake_media_player.h"
#include "support/fake_https_server.h"

namespace zenvar {
namespace {

using platform::control_media_player;
using platform::MediaAction;
using platform::MediaOutcome;
using testing::FakeMediaPlayer;

// CTest runs this program under dbus-run-session, on a session bus of its own. Anywhere else
// (a desktop session with players of its own) it stays away from the bus.
class MediaSessionTest : public ::testing::Test {
 protected:
  // A skip in SetUp also keeps the test body from running. The bus check holds between tests too,
  // as a fake player has released its name when its destructor returns.
  void SetUp() override {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
      GTEST_SKIP() << "no session bus: CTest runs these tests under dbus-run-session";
    }
    if (!testing::media_players_on_bus().empty()) {
      GTEST_SKIP() << "the session bus has media players of its own: these tests run on a private bus only";
    }
  }
};

// The player is named "Spotify" and asked for as "spotify", so the match must ignore case. The
// cases run in the order of the expected list. Seek takes microseconds, 90'000'000 being 90
// seconds, and the track id in the call has to come from the player's Metadata; Shuffle takes 1
// for on and 0 for off.
TEST_F(MediaSessionTest, EachActionReachesThePlayerOfThatNameOnly) {
  const FakeMediaPlayer other("vlc", {});
  const FakeMediaPlayer spotify("Spotify", {});
  const struct {
    MediaAction action;
    std::int64_t value;
  } cases[] = {
      {MediaAction::Play, 0},          {MediaAction::Pause, 0},   {MediaAction::Next, 0},
      {MediaAction::Previous, 0},      {MediaAction::Seek, 90'000'000}, {MediaAction::Shuffle, 1},
      {MediaAction::Shuffle, 0},
  };
  for (const auto& c : cases) {
    const auto outcome = control_media_player("spotify", c.action, c.value);
    ASSERT_TRUE(outcome) << outcome.error().text();
    EXPECT_EQ(*outcome, MediaOutcome::Done);
  }
  EXPECT_EQ(spotify.calls(), (std::vector<std::string>{"Play", "Pause", "Next", "Previous",
                                                       "SetPosition /org/zenvar/track/7 90000000", "Shuffle true",
                                                       "Shuffle false"}));
  EXPECT_TRUE(other.calls().empty());
}

TEST_F(MediaSessionTest, NoPlayerARefusingPlayerAndAFailingOne) {
  EXPECT_EQ(control_media_player("spotify", MediaAction::Play, 0).value(), MediaOutcome::NoPlayer);
  {
    const FakeMediaPlayer refusing("spotify", {.capable = false});
    EXPECT_EQ(control_media_player("spotify", MediaAction::Next, 0).value(), MediaOutcome::Refused);
    // The refusal must come from the capability flags alone: reading them leaves no trace in
    // calls(), while a Next that was sent would.
    EXPECT_TRUE(refusing.calls().empty());
  }
  {
    const FakeMediaPlayer failing("spotify", {.failing = true});
    // The value 1 matters only to Shuffle; Pause is noted without it.
    for (const MediaAction action : {MediaAction::Pause, MediaAction::Shuffle}) {
      const auto outcome = control_media_player("spotify", action, 1);
      ASSERT_FALSE(outcome);
      EXPECT_NE(outcome.error().text().find("The player is busy"), std::string::npos) << outcome.error().text();
    }
    EXPECT_EQ(failing.calls(), (std::vector<std::string>{"Pause", "Shuffle true"}));
  }
  // Both fake players are gone at the end of their blocks, so the name must no longer be found.
  EXPECT_EQ(control_media_player("spotify", MediaAction::Play, 0).value(), MediaOutcome::NoPlayer);
}

// A free account's controls: the Web API refuses them for want of Premium, and the desktop
// application, found on the session bus, takes them instead.
TEST_F(MediaSessionTest, WithoutPremiumTheDesktopApplicationTakesTheControl) {
  testing::FakeHttpsServer server;
  const testing::ScopedHttpTestHooks hooks(server);
  const auto premium_required = testing::json_answer(R"({"error":{"status":403,"reason":"PREMIUM_REQUIRED"}})", 403);
  for (const char* path : {"/v1/me/player/next", "/v1/me/player/seek", "/v1/me/player/volume"}) {
    server.on("api.spotify.com", path, premium_required);
  }
  server.on("accounts.spotify.com", "/api/token", testing::json_answer(R"({"access_token":"t"})"));
  const auto credentials = platform::make_memory_credential_store();
  SpotifySession session(SpotifyEnvironment{.credentials = credentials.get()});
  ASSERT_TRUE(session.store_tokens({{"access_token", "t"}, {"refresh_token", "r"}}));

  // No player is on the bus yet, so the fallback has nowhere to go and the error asks for the
  // desktop application.
  EXPECT_EQ(control_spotify_player(session, "next", std::nullopt).error().text(),
            "Premium olmadan kontrol için Spotify masaüstü uygulamasının bu bilgisayarda açık olması gerekir.");
  // The name carries an instance suffix, and a search for "spotify" must still find it.
  const FakeMediaPlayer spotify("spotify.instance42", {});
  EXPECT_TRUE(control_spotify_player(session, "next", std::nullopt));
  // The session takes milliseconds and the player microseconds: 90'000 arrives as 90000000.
  EXPECT_TRUE(control_spotify_player(session, "seek", 90'000));
  // Volume is not handed to the desktop player, so the Premium refusal stands even with one
  // running, and the list below holds only the two other calls.
  EXPECT_EQ(control_spotify_player(session, "volume", 50).error().text(), "Bu işlem Spotify Premium gerektirir.");
  EXPECT_EQ(spotify.calls(), (std::vector<std::string>{"Next", "SetPosition /org/zenvar/track/7 90000000"}));
}

}  // namespace
}  // namespace zenvar
