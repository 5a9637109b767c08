#pragma once

// The community side of the offline mirror:
// - the game's news feed (launchercontent.mojang.com) with three Java Edition articles of our
//   own and their pictures, besides one Bedrock article the launcher leaves out;
// - a few entries of the built-in server list answering the status ping: game servers on
//   127.0.0.1 that a loopback name server (dnsmasq) gives as the targets of their addresses'
//   service records, one of them pointing at a port where nothing listens;
// - the music service's accounts (authorisation with PKCE, tokens) and a Web API with one
//   listener's player: a short queue of our own tracks on one device.
// The launcher reaches the name server through its SRV test hook
// (ZENVARLAUNCHER_TEST_SRV_NAMESERVER = srv_nameserver()).

#include <memory>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "support/fake_https_server.h"

namespace zenvar::testing {

// The built-in servers that answer the status ping, and the one whose record leads nowhere; all
// are in English's home countries (the United States, Britain), so that the client mode's Servers
// page lists every one of them for an English player.
inline const std::vector<std::string> kMirrorLiveServers{"hypixel", "cubecraft", "wynncraft", "manacube"};
inline constexpr const char* kMirrorOfflineServer = "2b2t";

// The music service's listener as the Web API names it.
inline constexpr const char* kMirrorListenerName = "Ayna Dinleyici";

class CommunityServices {
 public:
  // Adds the news and music routes to `server` and starts the game servers and their name
  // server. Without dnsmasq the game servers are left out (srv_nameserver() is then empty).
  static Result<CommunityServices> start(FakeHttpsServer& server);

  CommunityServices(CommunityServices&&) noexcept;
  CommunityServices& operator=(CommunityServices&&) noexcept;
  ~CommunityServices();

  // "127.0.0.1:<port>" of the name server, or "" when there is none.
  std::string srv_nameserver() const;

 private:
  struct State;
  explicit CommunityServices(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace zenvar::testing
