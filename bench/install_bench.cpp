// Installs a made-up version of 4,000 assets (1 to 64 KiB) and 60 libraries from a loopback HTTPS
// mirror, then checks the installed version a second time (check_installation) and compares
// that check with the floor of one stat() per file of the installation. Prints wall and CPU
// times and the ratio of the check to the floor.

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <functional>

#include "foundation/clients.h"
#include "foundation/files.h"
#include "game/game_files.h"
#include "game/installed_versions.h"
#include "game/version_store.h"
#include "records/installation_records.h"
#include "support/fake_https_server.h"
#include "support/temp_dir.h"
#include "synthetic_version.h"

namespace {

using namespace zenvar;

// Both values are in seconds. As a result of measure, each is the minimum on its own, so wall and
// cpu may come from different runs.
struct Times {
  double wall = 0;
  double cpu = 0;
};

// User plus system time of the whole process, with all its threads: 1 s and 500,000 µs give 1.5.
// Work done by other threads during a measurement is therefore counted too, and cpu can exceed
// wall.
double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the work the given number of times and keeps the best. The default of one suits work that
// cannot be repeated under equal conditions, such as the install.
Times measure(const std::function<void()>& run, int runs = 1) {
  Times best{1e9, 1e9};
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpu_seconds();
    run();
    best.wall = std::min(best.wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    best.cpu = std::min(best.cpu, cpu_seconds() - cpu_start);
  }
  return best;
}

// Fills the loader parameter that the installation functions require. Both methods fail, so if the
// vanilla path ever asked for a loader, the error would come back to the caller instead of passing
// unnoticed.
class NoLoaders final : public LoaderProfiles {
 public:
  Result<Definition> loader_definition(const std::filesystem::path&, Loader, std::string_view,
                                       std::string_view) const override {
    return fail("no loaders");
  }
  Result<nlohmann::json> merge_loader_profile(Loader, const nlohmann::json&, const nlohmann::json&, std::string_view,
                                              std::string_view) const override {
    return fail("no loaders");
  }
};

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s failed\n", what);
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // "--repeat-check N" runs only the second check N more times, for a profiler.
  const int repeat_check = argc == 3 && std::string(argv[1]) == "--repeat-check" ? std::atoi(argv[2]) : 0;
  testing::TempDir dir;
  const std::filesystem::path data = dir.path();
  testing::SyntheticVersion version({.libraries = 60, .native_libraries = 0, .windows_only_libraries = 0,
                                     .assets = 4000, .min_asset_bytes = 1024, .max_asset_bytes = 64 * 1024});
  testing::FakeHttpsServer server;
  version.serve(server);
  testing::ScopedHttpTestHooks hooks(server);
  const ManifestVersion entry = version.manifest_entry();
  NoLoaders loaders;
  // Never set to true here; the fetching and recording calls just need a flag to watch.
  std::atomic<bool> cancel = false;

  // Measured once, because a second run would find the files already in place. The order matters:
  // the folders and the version document feed the download, and the installation is recorded only
  // after the files have arrived. Each result is checked before the next step uses it.
  const Times install = measure([&] {
    auto game_files = game_files_http_client().value();
    std::optional<VerifiedStoreRegistry::Handle> hold(verified_stores().open(verified_store_file(data), data));
    auto folders = version_folders(data, entry).value();
    auto document = fetch_version_document(game_files, folders, entry, &cancel);
    check(document.has_value(), "version document");
    auto fetched = fetch_game_files(folders, entry, *document, GameFileClients{game_files, false}, cancel,
                                    [](const std::string&) {}, hold);
    check(fetched.has_value(), "game files");
    Profile profile;
    profile.version = entry.id;
    check(record_installation(data, profile, entry, &cancel, loaders).has_value(), "receipt");
  });

  // Must name what was installed above, the same version without a loader, since the receipt is
  // looked up by this combination.
  const Combination combination{entry.id, Loader::Vanilla, std::nullopt};
  // Made once outside the timings; the stat floor, the verification and the printed file count all
  // use this list.
  const auto files = verify_version_files(data, combination, entry, loaders).value();
  for (int i = 0; i < repeat_check; ++i) check(check_installation(data, combination, entry, loaders), "check");
  // Leaves before the other measurements, so that a profile is not mixed with them.
  if (repeat_check > 0) return 0;
  const Times second_check =
      measure([&] { check(check_installation(data, combination, entry, loaders), "second check"); }, 9);
  // The stat results are ignored, as only the cost of the calls counts. Joining each path to the
  // data folder is part of the floor.
  const Times stat_floor = measure(
      [&] {
        struct stat info {};
        for (const ReceiptFile& file : files) ::stat((data / file.path).c_str(), &info);
      },
      9);

  // This and the next two measurements time parts of the check separately. Each is the best of its
  // own nine runs, so their sum need not equal the time of the whole check.
  const Times listing = measure([&] { check(verify_version_files(data, combination, entry, loaders).has_value(), "list"); }, 9);
  const Times receipt = measure(
      [&] {
        auto text = read_file(installation_path(combination, data).value());
        // The test of text comes first, so a receipt that could not be read is never dereferenced.
        check(text && parse_install_receipt(*text).has_value(), "receipt");
      },
      9);
  const Times verifying = measure([&] { check(verify_installation_files(data, files, nullptr).has_value(), "verify"); }, 9);
  // Both texts are read before timing starts, so the two measurements below cover parsing alone,
  // without file access.
  const std::string store_text = read_file(verified_store_file(data)).value();
  // The path is fixed, so it depends on the synthetic version naming its asset index 5.
  const std::string index_text = read_file(data / "minecraft/assets/indexes/5.json").value();
  const Times store_parse = measure([&] { check(parse_verified_store(store_text).has_value(), "store parse"); }, 9);
  const Times index_parse = measure([&] { check(nlohmann::json::parse(index_text).is_object(), "index"); }, 9);
  std::printf("  store parse %.4f s (%zu bytes), index parse %.4f s (%zu bytes)\n", store_parse.wall, store_text.size(),
              index_parse.wall, index_text.size());
  std::printf("  of which: file list %.4f s, receipt %.4f s, verification %.4f s\n", listing.wall, receipt.wall,
              verifying.wall);
  std::printf("install of %zu files: wall %.3f s, cpu %.3f s\n", files.size(), install.wall, install.cpu);
  // The ratio uses wall times: a check of 0.030 s over a floor of 0.010 s prints 3.00.
  std::printf("second check: wall %.4f s, cpu %.4f s; stat floor: wall %.4f s, cpu %.4f s; ratio %.2f (wall)\n",
              second_check.wall, second_check.cpu, stat_floor.wall, stat_floor.cpu, second_check.wall / stat_floor.wall);
  return 0;
}
