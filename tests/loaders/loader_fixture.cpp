/*
 * Lets tests run real launches of a modded profile against a local mirror instead of the public
 * services. start() prepares the mirror, the HTTP hooks and a profile for the first version in the
 * manifest; launch() then sets the loader on that profile and goes through launch_profile. Status
 * texts arrive through a callback and are collected under mutex_, and the query methods read
 * copies of that list after or during a launch. The list covers only the latest launch.
 */
#include "loader_fixture.h"

#include <algorithm>

#include "auth/offline_accounts.h"
#include "game/java_detection.h"
#include "game/launch.h"
#include "game/version_catalog.h"

namespace zenvar::testing {

Result<std::unique_ptr<LoaderLaunches>> LoaderLaunches::start(int assets) {
  // Asked first, so a machine without Java 17 gets a clear error before a mirror is started.
  if (!std::holds_alternative<JavaReady>(find_java(std::filesystem::temp_directory_path(), "", 17))) {
    return fail("no Java 17 runtime on this machine");
  }
  std::unique_ptr<LoaderLaunches> launches(new LoaderLaunches());
  launches->data_ = launches->work_ / "data";
  auto services = FakeServices::start(launches->work_ / "mirror", FakeServicesOptions{.assets = assets, .java_majors = {}});
  if (!services) return fail("the mirror could not start", services.error());
  launches->services_.emplace(std::move(*services));
  // Has to be in place before the manifest is loaded below, or that request would not go to the
  // mirror.
  launches->hooks_ = std::make_unique<ScopedHttpTestHooks>(launches->services_->server());
  auto versions = load_version_manifest(launches->data_);
  if (!versions) return std::unexpected(versions.error());
  launches->version_ = versions->front();
  launches->profile_.id = Uuid::random_v4();
  launches->profile_.name = "Yükleyici";
  launches->profile_.version = launches->version_.id;
  return launches;
}

LoaderLaunches::~LoaderLaunches() = default;

std::filesystem::path LoaderLaunches::game_dir() const { return data_ / "instances" / profile_.id.to_string(); }

Status LoaderLaunches::launch(Loader loader, std::optional<std::string> loader_version, bool install_only,
                              std::function<void(const std::string&, std::atomic<bool>&)> on_report) {
  profile_.loader = loader;
  profile_.loader_version = std::move(loader_version);
  const Account account = offline_player("Steve").value();
  State settings;
  settings.profiles = {profile_};
  settings.accounts = {account};
  settings.selected_profile = profile_.id;
  settings.selected_account = account.id;
  settings.memory_mb = 1024;
  {
    // Emptied before each launch, so texts from an earlier one cannot satisfy a later check.
    std::lock_guard lock(mutex_);
    reports_.clear();
  }
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  const LaunchRequest request{data_, settings, version_, cancel,
                              [this, cancel, on_report](const std::string& text) {
                                // Runs before the lock is taken, so the callback may call
                                // reports() without waiting on its own thread; the current text is
                                // not in the list yet. It can also set the flag to cancel at a
                                // chosen status.
                                if (on_report) on_report(text, *cancel);
                                std::lock_guard lock(mutex_);
                                reports_.push_back(text);
                              },
                              install_only, std::nullopt};
  const LoaderDispatch loaders;
  // One dispatcher fills both loader roles; it is a local, so it lives until the launch returns.
  return launch_profile(request, LaunchLoaders{loaders, loaders});
}

std::vector<std::string> LoaderLaunches::reports() const {
  std::lock_guard lock(mutex_);
  return reports_;
}

bool LoaderLaunches::reported(std::string_view text) const {
  // Searches a copy, so the lock is not held meanwhile. The whole text has to match here;
  // reported_starting() takes a prefix.
  const std::vector<std::string> texts = reports();
  return std::ranges::find(texts, text) != texts.end();
}

bool LoaderLaunches::reported_starting(std::string_view prefix) const {
  const std::vector<std::string> texts = reports();
  return std::ranges::any_of(texts, [&](const std::string& text) { return text.starts_with(prefix); });
}

}  // namespace zenvar::testing
