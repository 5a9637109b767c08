#pragma once

// The loopback fakes of both mod platforms, a controlled clock for the answer caches and the
// Modrinth back-off, an in-memory credential store and a data folder, for every platform test.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fake_services/platform_services.h"
#include "platform/credential_store.h"
#include "platforms/curseforge_keys.h"
#include "records/profile.h"
#include "support/fake_https_server.h"
#include "support/temp_dir.h"

namespace zenvar::testing {

inline constexpr std::string_view kModrinthApiHost = "api.modrinth.com";
inline constexpr std::string_view kModrinthCdnHost = "cdn.modrinth.com";
inline constexpr std::string_view kCurseForgeApiHost = "api.curseforge.com";

class PlatformFixture : public ::testing::Test {
 protected:
  // Each test starts hours after the last one, so the answers that earlier tests left in the
  // process-wide caches are stale and no back-off is in force.
  PlatformFixture();
  ~PlatformFixture() override;

  void advance(std::chrono::milliseconds step);
  // The requests the fakes received for that host so far.
  std::vector<RecordedRequest> requests_to(std::string_view host) const;
  std::size_t count_to(std::string_view host) const { return requests_to(host).size(); }
  // Sends every request for the host to a loopback port where nothing listens.
  void route_to_closed_port(std::string_view host);
  // Stores the user's CurseForge key as the key commands would.
  void store_user_key(std::string_view key);
  // A profile of that game version and loader, its game folder not yet made.
  Profile profile(std::string version, Loader loader = Loader::Vanilla) const;

  FakeHttpsServer server_;
  ScopedHttpTestHooks hooks_{server_};
  std::shared_ptr<platform::CredentialStore> credentials_ = platform::make_memory_credential_store();
  CurseForgeKeys keys_{credentials_, ""};
  TempDir dir_;
  std::filesystem::path data_ = dir_.path() / "data";
};

// The query pairs of a recorded request, decoded.
std::vector<std::pair<std::string, std::string>> decoded_query(const RecordedRequest& request);

}  // namespace zenvar::testing
