#pragma once

// The account services on their real host names, for one player: Microsoft's identity platform
// (the authorisation page, as a browser would go through it, and the token endpoint), Xbox Live
// user authentication and XSTS, the Minecraft services (login, Java profile) and Mojang's public
// profile, session and texture services. They check what the real services check of the
// launcher's requests (client id, redirect address, PKCE, scope, every token handed on) and
// answer in their shapes; refresh tokens are rotated on every use, as the identity platform may.
//
//   FakeHttpsServer server;
//   ScopedHttpTestHooks hooks(server);
//   FakeAccountServices accounts(server, {.name = "Alex", .skin = encode_png(64, 64)});
//   ... the launcher opens the authorisation address in the "browser" ...
//   auto callback = accounts.authorize(opened_address);   // where the browser is sent back to
//   ... GET the callback on the launcher's loopback listener ...

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/error.h"
#include "support/fake_https_server.h"

namespace zenvar::testing {

// The client id the fake identity platform knows; any other is refused.
inline constexpr std::string_view kFakeMicrosoftClientId = "5b4f2c9e-0d1a-4e3f-9a8b-7c6d5e4f3a21";

struct FakePlayer {
  std::string name = "Alex";
  std::string profile_id = "853c80ef3c3749fdaa49938b674adae6";  // 32 hexadecimal digits
  std::string xuid = "2535405290144466";
  bool java_profile = true;         // false: the account owns no Java Edition (no profile)
  std::optional<std::string> skin;  // the PNG the texture service serves; none: no custom skin
  bool slim = false;
};

class FakeAccountServices {
 public:
  // Registers every route on the server; the object must outlive the server's use of them.
  explicit FakeAccountServices(FakeHttpsServer& server, FakePlayer player = {});
  ~FakeAccountServices();
  FakeAccountServices(const FakeAccountServices&) = delete;
  FakeAccountServices& operator=(const FakeAccountServices&) = delete;

  // The browser's part of a sign-in: the player signs in on the authorisation page at
  // `address` (as the launcher opened it) and the page sends the browser to the address this
  // returns: the request's redirect URI with `code` and `state`. An address the identity
  // platform would refuse fails with the reason.
  Result<std::string> authorize(std::string_view address);

  // Whether token answers carry a new refresh token (they do unless told otherwise); without one
  // the token in force stays so.
  void send_refresh_tokens(bool send);

  // XSTS refuses every request with 401 and this `XErr` (such as 2148916233, no Xbox account),
  // or, with none, answers again.
  void refuse_xsts(std::optional<std::uint64_t> xerr);

  // The refresh token the identity platform accepts now (the last one it issued), and the
  // Minecraft access token it issued last; empty before any.
  std::string refresh_token() const;
  std::string minecraft_token() const;
  // Puts a refresh token in force, as if an earlier sign-in had issued it.
  void issue_refresh_token(std::string token);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace zenvar::testing
