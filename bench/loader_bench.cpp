// Launches of a Fabric and a Forge profile beside the vanilla launch of the same installed
// version (2,000 assets, the stand-in game run by this machine's Java 17), served by the offline
// mirror: the time from the call of launch_profile to the game's spawn (the status "Minecraft
// çalışıyor · işlem N"). The first launch with a loader installs it (Fabric: its profile and
// libraries; Forge: the installer, its libraries and two processor runs); the second ones fetch
// and run nothing but what a launch always does (a Fabric launch asks for its profile). The
// second launches of the three take turns. Prints the first launch, the best and median of the
// second ones, their ratio to the vanilla median, and the requests each second launch made.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "loader_fixture.h"

namespace {

using namespace zenvar;
using Clock = std::chrono::steady_clock;

constexpr int kLaunches = 15;
constexpr int kAssets = 2000;

void check(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
  }
}

double seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

// One launch; the time from its start to the game's spawn.
double time_to_spawn(testing::LoaderLaunches& launches, Loader loader, std::optional<std::string> version) {
  std::mutex mutex;
  std::optional<Clock::time_point> spawned;
  const Clock::time_point start = Clock::now();
  const Status launched = launches.launch(loader, std::move(version), false,
                                          [&](const std::string& text, std::atomic<bool>&) {
                                            std::lock_guard lock(mutex);
                                            if (!spawned && text.starts_with("Minecraft çalışıyor")) {
                                              spawned = Clock::now();
                                            }
                                          });
  check(launched.has_value(), launched ? std::string() : "launch: " + launched.error().text());
  std::lock_guard lock(mutex);
  check(spawned.has_value(), "the launch reported no running game");
  return seconds(*spawned - start);
}

struct Figures {
  const char* name;
  Loader loader;
  std::optional<std::string> version;
  double first = 0;
  std::vector<double> again;
  std::size_t requests = 0;  // by all the second launches
};

}  // namespace

int main() {
  auto started = testing::LoaderLaunches::start(kAssets);
  check(started.has_value(), started ? std::string() : "mirror: " + started.error().text());
  testing::LoaderLaunches& launches = **started;

  std::vector<Figures> runs{{"vanilla", Loader::Vanilla, std::nullopt},
                            {"Fabric", Loader::Fabric, std::string(testing::kFakeFabricLoader)},
                            {"Forge", Loader::Forge, std::string(testing::kFakeForge)}};
  for (Figures& run : runs) run.first = time_to_spawn(launches, run.loader, run.version);
  // The second launches take turns, so that the machine's changing load falls on all alike.
  for (int i = 0; i < kLaunches; ++i) {
    for (Figures& run : runs) {
      const std::size_t before = launches.services().requests_served();
      run.again.push_back(time_to_spawn(launches, run.loader, run.version));
      run.requests += launches.services().requests_served() - before;
    }
  }

  const double vanilla_median = median(runs[0].again);
  std::printf("launch to spawn of %s (%d assets), %d second launches each:\n", launches.version().id.c_str(), kAssets,
              kLaunches);
  for (const Figures& run : runs) {
    std::printf("%-8s first launch (install + spawn) %.3f s; again: best %.4f s, median %.4f s, "
                "%.2fx the vanilla median, %zu requests each\n",
                run.name, run.first, *std::ranges::min_element(run.again), median(run.again),
                median(run.again) / vanilla_median, run.requests / kLaunches);
  }
  return 0;
}
