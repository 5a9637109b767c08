#pragma once

// A data folder, the offline mirror of the services with every mod loader on it, and the launch
// of one profile against them with the machine's Java: what the loader tests and the benchmark
// share.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fake_services/fake_services.h"
#include "fake_services/loader_services.h"
#include "foundation/error.h"
#include "loaders/loader_dispatch.h"
#include "records/services/version_manifest.h"
#include "records/state.h"
#include "support/fake_https_server.h"
#include "support/temp_dir.h"

namespace zenvar::testing {

class LoaderLaunches {
 public:
  // Fails, saying why, when the launcher finds no Java 17 runtime, the mirror cannot start (no
  // JDK, loader files not built) or the launcher cannot load the mirror's version list: the
  // tests then fail with that reason.
  static Result<std::unique_ptr<LoaderLaunches>> start(int assets = 5);
  ~LoaderLaunches();

  // Launches (or installs only) a profile of the mirror's version with that loader; the report
  // callback, when given, sees every status text first (a test may raise the cancel flag there).
  Status launch(Loader loader, std::optional<std::string> loader_version, bool install_only = false,
                std::function<void(const std::string&, std::atomic<bool>&)> on_report = {});

  const std::filesystem::path& data_dir() const { return data_; }
  std::filesystem::path game_dir() const;
  const ManifestVersion& version() const { return version_; }
  FakeServices& services() { return *services_; }
  FakeHttpsServer& server() { return services_->server(); }
  std::vector<std::string> reports() const;
  bool reported(std::string_view text) const;
  bool reported_starting(std::string_view prefix) const;

 private:
  LoaderLaunches() = default;

  TempDir work_;
  std::filesystem::path data_;
  std::optional<FakeServices> services_;
  std::unique_ptr<ScopedHttpTestHooks> hooks_;
  ManifestVersion version_;
  Profile profile_;
  mutable std::mutex mutex_;
  std::vector<std::string> reports_;
};

}  // namespace zenvar::testing
