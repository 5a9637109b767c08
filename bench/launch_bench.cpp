// Launches an installed version of 4,000 assets (1 to 64 KiB) and 60 libraries, a stand-in game
// run by this machine's Java 17: the time from the call of launch_profile to the game process
// being spawned (the status "Minecraft çalışıyor · işlem N"), beside the floor of one stat() per
// file of the installation. The first launch installs the version from a loopback HTTPS mirror
// and is not counted. Prints the best and median of the counted launches.

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "auth/offline_accounts.h"
#include "fake_game.h"
#include "game/java_detection.h"
#include "game/launch.h"
#include "game/version_store.h"
#include "loaders/loader_dispatch.h"
#include "support/fake_https_server.h"
#include "support/temp_dir.h"
#include "synthetic_version.h"

namespace {

using namespace zenvar;
using Clock = std::chrono::steady_clock;

// Odd, like kFloorRuns, so that the median is a measured middle value: index 3 of 7 launches,
// index 4 of 9 floor runs.
constexpr int kLaunches = 7;
constexpr int kFloorRuns = 9;

void check(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
  }
}

double seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// The Java that the launches use, found as they find it.
std::optional<std::filesystem::path> find_java_program(const std::filesystem::path& data) {
  auto found = resolve_java(data, "", 17);
  // Drops the reason for a failure; without a Java, main just leaves out the probe line.
  return found ? std::optional(*found) : std::nullopt;
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty, and with
// an even count the upper middle value is returned.
double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

}  // namespace

int main() {
  testing::TempDir dir;
  // The jar has to exist before the synthetic version, which takes it as its client jar.
  const std::expected<std::string, std::string> game_jar = testing::build_fake_game_jar(dir.path());
  // The message is evaluated even on success, and error() may only be read on failure, hence the
  // conditional.
  check(game_jar.has_value(), game_jar ? std::string() : game_jar.error());
  const std::filesystem::path data = dir / "data";
  const testing::SyntheticVersion version(
      {.libraries = 60, .native_libraries = 1, .windows_only_libraries = 0, .assets = 4000,
       .min_asset_bytes = 1024, .max_asset_bytes = 64 * 1024, .client_jar = *game_jar,
       .arguments = nlohmann::json::parse(testing::fake_game_arguments_json())});
  testing::FakeHttpsServer server;
  version.serve(server);
  testing::ScopedHttpTestHooks hooks(server);

  Profile profile;
  profile.id = Uuid::random_v4();
  profile.name = "Bench";
  profile.version = version.id();
  const Account account = offline_player("ZenvarTest").value();
  State settings;
  settings.profiles = {profile};
  settings.accounts = {account};
  // The selected ids must match the one profile and the one account placed in the settings above.
  settings.selected_profile = profile.id;
  settings.selected_account = account.id;
  LoaderDispatch loaders;

  // The status texts of the last launch until the spawn, with their times since its start.
  std::vector<std::pair<double, std::string>> timeline;
  // One launch; gives the time from its start to the game's spawn.
  auto launch = [&]() -> double {
    // Guards spawned and timeline, so the two callbacks may arrive on other threads than the one
    // that launches.
    std::mutex mutex;
    // Empty until the game runs. It then also closes the timeline, as the report callback adds
    // texts only while this is unset.
    std::optional<Clock::time_point> spawned;
    // Cleared for each launch, so after the loop it describes the last one alone.
    timeline.clear();
    const Clock::time_point start = Clock::now();
    LaunchRequest request{.data_dir = data,
                          .settings = settings,
                          .version = version.manifest_entry(),
                          .cancel = std::make_shared<std::atomic<bool>>(false),
                          .report =
                              [&](const std::string& text) {
                                std::lock_guard lock(mutex);
                                if (!spawned) timeline.emplace_back(seconds(Clock::now() - start), text);
                              },
                          .install_only = false,
                          .join = std::nullopt,
                          .news = [&](const GameNews& news) {
                            std::lock_guard lock(mutex);
                            // Only the first Running news sets the time; later ones leave it as it
                            // is.
                            if (news.kind == GameNewsKind::Running && !spawned) spawned = Clock::now();
                          }};
    const Status launched = launch_profile(request, LaunchLoaders{loaders, loaders});
    check(launched.has_value(), launched ? std::string() : "launch: " + launched.error().text());
    // Taken again because the launch may have written spawned from another thread.
    std::lock_guard lock(mutex);
    check(spawned.has_value(), "the launch reported no running game");
    // Ends at the spawn, not at the return of launch_profile, so whatever follows the spawn is not
    // counted.
    return seconds(*spawned - start);
  };

  const Clock::time_point install_start = Clock::now();
  launch();
  // Unlike the counted launches, this covers the whole call, including what launch_profile does
  // after the spawn.
  const double install = seconds(Clock::now() - install_start);
  // Baseline for the check after the loop: if the counted launches send even one request to the
  // mirror, the totals differ and the bench stops.
  const std::size_t requests = server.requests().size();

  std::vector<double> launches;
  for (int i = 0; i < kLaunches; ++i) launches.push_back(launch());
  check(server.requests().size() == requests, "an installed version was downloaded again");

  // Names the version without a loader, to get the list of files whose stat calls make up the
  // floor.
  const Combination combination{version.id(), Loader::Vanilla, std::nullopt};
  const auto files = verify_version_files(data, combination, version.manifest_entry(), loaders);
  check(files.has_value(), "the installation's file list");
  std::vector<double> floors;
  for (int i = 0; i < kFloorRuns; ++i) {
    const Clock::time_point start = Clock::now();
    struct stat info {};
    // One structure is overwritten by each call, since only the time of the calls matters.
    for (const ReceiptFile& file : *files) ::stat((data / file.path).c_str(), &info);
    floors.push_back(seconds(Clock::now() - start));
  }

  std::printf("first launch (install, play): %.3f s\n", install);
  std::printf("launch to spawn of an installed version of %zu files: best %.4f s, median %.4f s (%d launches)\n",
              files->size(), *std::ranges::min_element(launches), median(launches), kLaunches);
  std::printf("  statuses of the last launch (of each run of progress counts, the last):\n");
  for (std::size_t i = 0; i < timeline.size(); ++i) {
    const std::string& text = timeline[i].second;
    // Skips a progress count when the next status has the same text before its colon. Of "Files:
    // 10 / 400", "Files: 20 / 400" and "Done", the first is skipped and the second printed. The
    // last status is always printed, and a text without a colon is compared whole.
    if (i + 1 < timeline.size() && text.find(" / ") != std::string::npos &&
        timeline[i + 1].second.substr(0, text.find(':')) == text.substr(0, text.find(':'))) {
      continue;
    }
    std::printf("    %.4f s  %s\n", timeline[i].first, text.c_str());
  }
  const std::optional<std::filesystem::path> java = find_java_program(data);
  if (java) {
    const Clock::time_point start = Clock::now();
    // Runs the probe once inside the timed span, to show how much a single Java start would add to
    // a launch.
    check(probe_java_version(*java).has_value(), "probing " + java->string());
    std::printf("  one \"%s -version\" probe: %.4f s\n", java->c_str(), seconds(Clock::now() - start));
  }
  // Compares the fastest launch with the fastest floor run: 0.20 s over 0.01 s prints 20.0.
  std::printf("stat floor: best %.4f s, median %.4f s; ratio %.1f (best to best)\n",
              *std::ranges::min_element(floors), median(floors),
              *std::ranges::min_element(launches) / *std::ranges::min_element(floors));
  return 0;
}
