// Launches of a Fabric and a Forge profile beside the vanilla launch of the same installed
// version (2,000 assets, the stand-in game run by this machine's Java 17), served by the offline
// mirror: the time from the call of launch_profile to the game's spawn (the status "Minecraft
// çalışıyor · işlem N"). The first launch with a loader installs it (Fabric: its profile and
// libraries; Forge: the installer, its libraries and two processor runs); the second ones fetch
// and run nothing but what a launch always does. Prints the first launch, the best and median
// of the second ones, and their ratio to the vanilla launch.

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

constexpr int kLaunches = 7;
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
                                            if (!spawned && text.starts_with("Minecraft çalışıyor")) spawned = Clock::now();
                                          });
  check(launched.has_value(), launched ? std::string() : "launch: " + launched.error().text());
  std::lock_guard lock(mutex);
  check(spawned.has_value(), "the launch reported no running game");
  return seconds(*spawned - start);
}

struct Figures {
  double first = 0;
  std::vector<double> again;
};

Figures measure(testing::LoaderLaunches& launches, Loader loader, std::optional<std::string> version) {
  Figures figures;
  figures.first = time_to_spawn(launches, loader, version);
  const std::size_t requests = launches.services().requests_served();
  for (int i = 0; i < kLaunches; ++i) figures.again.push_back(time_to_spawn(launches, loader, version));
  const std::size_t per_launch = (launches.services().requests_served() - requests) / kLaunches;
  std::printf("  (requests per second launch: %zu)\n", per_launch);
  return figures;
}

}  // namespace

int main() {
  auto started = testing::LoaderLaunches::start(kAssets);
  check(started.has_value(), started ? std::string() : "mirror: " + started.error().text());
  testing::LoaderLaunches& launches = **started;

  std::printf("vanilla %s:\n", launches.version().id.c_str());
  const Figures vanilla = measure(launches, Loader::Vanilla, std::nullopt);
  std::printf("Fabric %s:\n", std::string(testing::kFakeFabricLoader).c_str());
  const Figures fabric = measure(launches, Loader::Fabric, std::string(testing::kFakeFabricLoader));
  std::printf("Forge %s:\n", std::string(testing::kFakeForge).c_str());
  const Figures forge = measure(launches, Loader::Forge, std::string(testing::kFakeForge));

  const double vanilla_median = median(vanilla.again);
  const auto report = [&](const char* name, const Figures& figures) {
    std::printf("%-8s first launch (install + spawn) %.3f s; again: best %.4f s, median %.4f s; "
                "median to vanilla %.2fx\n",
                name, figures.first, *std::ranges::min_element(figures.again), median(figures.again),
                median(figures.again) / vanilla_median);
  };
  std::printf("\nlaunch to spawn, %d launches each:\n", kLaunches);
  std::printf("%-8s first launch (install + spawn) %.3f s; again: best %.4f s, median %.4f s\n", "vanilla",
              vanilla.first, *std::ranges::min_element(vanilla.again), vanilla_median);
  report("Fabric", fabric);
  report("Forge", forge);
  return 0;
}
