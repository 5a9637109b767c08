#pragma once

// An offline mirror of the official services on 127.0.0.1, for trying the launcher end to end
// without a network: the version list with one release, that version's file with its libraries
// (Linux natives among them), asset index, assets and a client jar (the stand-in game, which
// opens no window, reports and exits 0), Adoptium's Java runtime API with GitHub's release
// archives behind it, and, for the game version the loader files were built for, the mod-loader
// services (loader_services.h); for any other, Fabric alone. A runtime's bin/java answers
// "-version" as the Java it stands for and hands every other run to a real Java of this machine,
// so a game launched with it really runs; with ZENVAR_FAKE_JAVA_RUNS naming a file in its
// environment, it adds each run's arguments to that file as a line.
// The mod platforms, Modrinth and CurseForge, serve the projects of platform_services.h.
// The account services answer for one player with a skin (see account_services.h): a Microsoft
// sign-in with the client id kFakeMicrosoftClientId goes through, and the game then starts with
// that player's session.
// Besides, the community services (community_services.h): the news, a few built-in servers
// answering the status ping, and the music service.
//
// The launcher is pointed at the mirror through its network test hooks: in the same process
// with ScopedHttpTestHooks(services.server()) (the name server is set for the process already),
// in another one through the environment (ZENVARLAUNCHER_TEST_CONNECT_TO = connect_to(),
// ZENVARLAUNCHER_TEST_CA_FILE = ca_file(), ZENVARLAUNCHER_TEST_SRV_NAMESERVER = srv_nameserver()
// when not empty) of an executable with the test hooks (zenvarlauncher-test-hooks).
//
//   auto services = FakeServices::start(work_dir);   // a Result: check it
//   ... run the launcher against it ...
//   const std::size_t before = services->downloads();
//   ... run it again: services->downloads() == before ...

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fake_services/account_services.h"
#include "foundation/error.h"
#include "support/fake_https_server.h"

namespace zenvar::testing {

struct FakeServicesOptions {
  // The one release of the version list. Its file asks for Java 17, the JDK that Debian ships.
  std::string version_id = "1.21.4";
  int assets = 300;
  int libraries = 3;
  std::size_t min_asset_bytes = 1;
  std::size_t max_asset_bytes = 64;
  // For a release other than the loader files' own, Fabric's one loader version offered for it.
  std::string fabric_loader = "0.20.1";
  // The majors that the Java runtime API offers a runtime for.
  std::vector<std::uint32_t> java_majors{8, 16, 17, 21};
  // The Java that the runtimes' bin/java runs; when empty, the java beside this machine's javac
  // (the JDK that builds the stand-in game, so the game's classes suit it).
  std::filesystem::path real_java;
  // Services that answer every request with 403 Forbidden, as a service that refuses the client
  // does: the version list, and the Java runtime API for each of the majors.
  bool refuse_version_list = false;
  bool refuse_java = false;
  // The file servers of both mod platforms answer every mod file with 500, as a failing server
  // does (platform_services.h); the platforms' APIs and the projects' pictures still answer.
  bool refuse_mod_files = false;
  // While this file exists, every request for a game asset waits unanswered: a test holds a
  // version install in the middle of its downloads and lets it go when it has looked.
  std::filesystem::path hold_assets_while;
};

class FakeServices {
 public:
  // Starts serving, with `work_dir` (made when missing) for what it builds. Fails when no JDK is
  // found, when the stand-in game and loader files were not built, or when the server cannot
  // listen.
  static Result<FakeServices> start(const std::filesystem::path& work_dir, FakeServicesOptions options = {});

  FakeServices(FakeServices&&) noexcept;
  FakeServices& operator=(FakeServices&&) noexcept;
  ~FakeServices();

  // "host:443:127.0.0.1:<port>" for every served host, comma-separated: the value of
  // ZENVARLAUNCHER_TEST_CONNECT_TO.
  std::string connect_to() const;
  // The test CA's certificate (PEM), valid while the mirror runs.
  const std::filesystem::path& ca_file() const;
  // "127.0.0.1:<port>" of the name server of the game servers, or "" without dnsmasq.
  std::string srv_nameserver() const;
  const std::string& version_id() const;
  const std::vector<std::uint32_t>& java_majors() const;

  // Every request received so far, answered or not.
  std::size_t requests_served() const;
  // The requests other than those that revalidated the version list and were told "not
  // modified": a second run with everything installed must leave this unchanged.
  std::size_t downloads() const;
  std::vector<RecordedRequest> requests() const;
  // The server, for a test that adds or replaces a route.
  FakeHttpsServer& server();
  // The account services, for the browser's part of a sign-in.
  FakeAccountServices& accounts();

 private:
  struct State;
  explicit FakeServices(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace zenvar::testing
