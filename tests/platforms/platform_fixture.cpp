/*
 * Gives each platform test its fake services and a clock that moves only when told to. The
 * constructor moves the time on, installs the clock, clears the CurseForge cache and then has the
 * server play the mod platforms. The helpers read back what that server recorded or change what
 * the code under test meets.
 */
#include "platform_fixture.h"

#include <algorithm>
#include <atomic>

#include "foundation/http_test_hooks.h"
#include "foundation/url.h"
#include "platforms/answer_cache.h"
#include "platforms/curseforge_api.h"

namespace zenvar::testing {
namespace {

// Outlives the fixtures, so time carries on from test to test: 10 hours in the first, 20 in the
// second, plus any advance.
std::atomic<std::chrono::steady_clock::rep> fake_now{0};

}  // namespace

PlatformFixture::PlatformFixture() {
  fake_now += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::hours(10)).count();
  set_platform_clock([] { return MonotonicInstant(std::chrono::steady_clock::duration(fake_now.load())); });
  clear_curseforge_cache();
  serve_mod_platforms(server_);
}

PlatformFixture::~PlatformFixture() { set_platform_clock(nullptr); }

void PlatformFixture::advance(std::chrono::milliseconds step) {
  fake_now += std::chrono::duration_cast<std::chrono::steady_clock::duration>(step).count();
}

std::vector<RecordedRequest> PlatformFixture::requests_to(std::string_view host) const {
  std::vector<RecordedRequest> found = server_.requests();
  std::erase_if(found, [&](const RecordedRequest& request) { return request.host != host; });
  return found;
}

void PlatformFixture::route_to_closed_port(std::string_view host) {
  int closed_port = 0;
  {
    // The server lives just long enough to be given a port; leaving the block closes it before the
    // port is used.
    FakeHttpsServer gone;
    closed_port = gone.port();
  }
  set_http_test_hooks(HttpTestHooks{.connect_to = {std::string(host) + ":443:127.0.0.1:" + std::to_string(closed_port)},
                                    .ca_file = server_.ca_file().string()});
}

void PlatformFixture::store_user_key(std::string_view key) {
  // A failed assertion here leaves only this helper, and the test itself runs on.
  ASSERT_TRUE(credentials_->write(platform::CredentialEntry::open(kCurseForgeKeyService, kCurseForgeKeyUser).value(), key));
}

Profile PlatformFixture::profile(std::string version, Loader loader) const {
  Profile made;
  // The id is fixed, so two profiles made in one test share it.
  made.id = Uuid::parse("3f2c8a91-5b7e-4d2a-9c61-0e8f4b7d2a15").value();
  made.name = "Deneme";
  made.version = std::move(version);
  made.loader = loader;
  return made;
}

std::vector<std::pair<std::string, std::string>> decoded_query(const RecordedRequest& request) {
  // A request keeps its query apart, so a whole URL is rebuilt for the parser to split and decode.
  return Url::parse("https://" + request.host + "/?" + request.query).value().query_pairs();
}

}  // namespace zenvar::testing
