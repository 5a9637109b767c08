// Whole-run figures of the mod platforms' reads against their loopback HTTPS fakes: a Modrinth
// search, a Modrinth project page (three requests), a CurseForge search and a CurseForge project
// page (two requests), each cold (a new address, so the request goes out) and cached (the same
// address again within two minutes). Prints the median, the 99th percentile and the worst of the
// runs. Exits non-zero when a read fails, a cached read sent a request, or the 99th percentile
// of the cached reads is 1 ms or more.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "fake_services/platform_services.h"
#include "platform/credential_store.h"
#include "platforms/curseforge_projects.h"
#include "platforms/curseforge_search.h"
#include "platforms/modrinth_projects.h"
#include "platforms/modrinth_search.h"
#include "support/fake_https_server.h"

namespace {

using namespace zenvar;
using Clock = std::chrono::steady_clock;

constexpr int kColdRuns = 30;
constexpr int kCachedRuns = 2000;

struct Figures {
  double median_ms = 0;
  double p99_ms = 0;
  double worst_ms = 0;
};

Figures measure(int runs, const std::function<bool(int)>& read) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    if (!read(i)) {
      std::fprintf(stderr, "a read failed\n");
      std::exit(1);
    }
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::ranges::sort(times);
  return {times[times.size() / 2], times[times.size() * 99 / 100], times.back()};
}

bool report(const char* name, testing::FakeHttpsServer& server, const std::function<bool(int)>& read) {
  const Figures cold = measure(kColdRuns, read);
  const std::size_t sent = server.requests().size();
  const Figures cached = measure(kCachedRuns, [&](int) { return read(kColdRuns - 1); });
  const std::size_t extra = server.requests().size() - sent;
  std::printf("%-24s cold: median %6.3f ms, worst %7.3f ms | cached: median %.4f ms, 99%% %.4f ms, worst %.4f ms, "
              "%zu requests\n",
              name, cold.median_ms, cold.worst_ms, cached.median_ms, cached.p99_ms, cached.worst_ms, extra);
  return extra == 0 && cached.p99_ms < 1.0;
}

}  // namespace

int main() {
  testing::FakeHttpsServer server;
  testing::serve_mod_platforms(server);
  testing::ScopedHttpTestHooks hooks(server);
  const CurseForgeKeys keys{platform::make_memory_credential_store(), std::string(testing::kFakeCurseForgeKey)};

  bool within_goal = true;
  within_goal &= report("Modrinth search", server, [](int run) {
    ModrinthSearch search;
    search.query = "lantern " + std::to_string(run);
    search.sort = "relevance";
    search.limit = 20;
    return search_modrinth(search).has_value();
  });
  // Each cold run of a project page asks for another project; the fakes answer them all.
  for (int run = 0; run < kColdRuns; ++run) {
    const std::string name = "bench-" + std::to_string(run);
    server.on("api.modrinth.com", "/v2/project/" + name,
              testing::Answer{.body = R"({"id":")" + name + R"(","project_type":"mod"})"});
    server.on("api.modrinth.com", "/v2/project/" + name + "/members", testing::Answer{.body = "[]"});
    server.on("api.modrinth.com", "/v2/project/" + name + "/version", testing::Answer{.body = "[]"});
    const std::string path = "/v1/mods/" + std::to_string(900'000 + run);
    server.on("api.curseforge.com", path, testing::Answer{.body = R"({"data":{"gameId":432,"name":"Bench"}})"});
    server.on("api.curseforge.com", path + "/description", testing::Answer{.body = R"({"data":"<p>Bench</p>"})"});
  }
  within_goal &= report("Modrinth project page", server,
                        [](int run) { return fetch_modrinth_project("bench-" + std::to_string(run)).has_value(); });
  within_goal &= report("CurseForge search", server, [&](int run) {
    CfSearch search;
    search.kind = "mod";
    search.query = "lantern " + std::to_string(run);
    search.sort = "popularity";
    search.page_size = 20;
    return search_curseforge(keys, search).has_value();
  });
  within_goal &= report("CurseForge project page", server, [&](int run) {
    return fetch_curseforge_project(keys, 900'000 + static_cast<std::uint32_t>(run)).has_value();
  });
  std::printf(within_goal ? "cached reads: 99 in 100 under 1 ms, none sent a request\n"
                          : "a cached read sent a request, or 1 in 100 took 1 ms or more\n");
  return within_goal ? 0 : 1;
}
