#include "app/test_modes.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <system_error>
#include <iostream>
#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "app/terminal_texts.h"
#include "auth/offline_accounts.h"
#include "core/app.h"
#include "core/launch_jobs.h"
#include "foundation/cancel.h"
#include "foundation/data_dir.h"
#include "foundation/http_client.h"
#include "game/java_install.h"
#include "game/launch.h"
#include "game/version_catalog.h"
#include "loaders/loader_dispatch.h"
#include "loaders/loader_names.h"
#include "mods/mod_recovery.h"
#include "platform/termination_requests.h"
#include "profiles/interrupted_writes.h"
#include "profiles/migration.h"
#include "zclient/install_zclient.h"

namespace zenvar {
namespace {

constexpr std::string_view kTestAccountName = "ZenvarTest";
constexpr std::string_view kLaunchProfileName = "Başlatma testi";
constexpr std::string_view kLoaderProfileName = "Yükleyici testi";
// The game version of the client mod's edition that --smoke-zclient plays.
constexpr std::string_view kZClientMinecraft = "26.3";

// Each progress text as one line in the player's language, whole, even when several threads
// report at once.
StatusReport print_progress(std::ostream& out) {
  auto mutex = std::make_shared<std::mutex>();
  return [&out, mutex](const std::string& text) {
    const std::string shown = terminal_texts().translate(text);
    std::lock_guard lock(*mutex);
    out << shown << std::endl;
  };
}

Result<ManifestVersion> official_version(const std::filesystem::path& data_dir, std::string_view id) {
  auto versions = load_version_manifest(data_dir);
  if (!versions) return std::unexpected(versions.error());
  const auto found = std::ranges::find(*versions, id, &ManifestVersion::id);
  if (found == versions->end()) return fail("Sürüm bulunamadı");
  return *found;
}

// The version's entry and, when it came from the cached version list, the request for the list
// that runs beside the launch and confirms it (launch.h). Without a cached entry the list is
// asked for first.
struct OfficialVersion {
  ManifestVersion entry;
  std::function<Result<ManifestVersion>()> confirm;
};

Result<OfficialVersion> official_version_beside_launch(const std::filesystem::path& data_dir, std::string_view id) {
  if (auto cached = find_manifest_version(data_dir); cached && *cached) {
    const auto found = std::ranges::find(**cached, id, &ManifestVersion::id);
    if (found != (*cached)->end()) {
      try {
        auto pending = std::make_shared<std::future<Result<ManifestVersion>>>(std::async(
            std::launch::async, [data_dir, id = std::string(id)] { return official_version(data_dir, id); }));
        return OfficialVersion{*found, [pending] { return pending->get(); }};
      } catch (const std::system_error&) {
        // No thread to be had: the list first, as without a cache.
      }
    }
  }
  auto fresh = official_version(data_dir, id);
  if (!fresh) return std::unexpected(fresh.error());
  return OfficialVersion{std::move(*fresh), nullptr};
}

Profile test_profile(std::string_view name, std::string version, Loader loader,
                     std::optional<std::string> loader_version) {
  return Profile{.appearance = {},
                 .kind = ProfileKind::Quick,
                 .id = Uuid::random_v4(),
                 .name = std::string(name),
                 .version = std::move(version),
                 .loader = loader,
                 .loader_version = std::move(loader_version)};
}

// Held in memory only; the saved settings are never read.
State test_state(Account account, Profile profile) {
  State state;
  state.selected_account = account.id;
  state.selected_profile = profile.id;
  state.accounts.push_back(std::move(account));
  state.profiles.push_back(std::move(profile));
  return state;
}

Status launch(const std::filesystem::path& data_dir, State state, ManifestVersion version, bool install_only,
              const std::shared_ptr<std::atomic<bool>>& cancel, std::ostream& out,
              std::function<Result<ManifestVersion>()> confirm_version = nullptr) {
  const LoaderDispatch loaders;
  const LaunchRequest request{.data_dir = data_dir,
                              .settings = std::move(state),
                              .version = std::move(version),
                              .cancel = cancel,
                              .report = print_progress(out),
                              .install_only = install_only,
                              .join = std::nullopt,
                              .credentials = nullptr,
                              .confirm_version = std::move(confirm_version),
                              .cancel_leaves_game_running = true};
  return launch_profile(request, LaunchLoaders{loaders, loaders});
}

struct ModeRunner {
  const std::filesystem::path& data_dir;
  // Set when the process is asked to end: the operation stops as the window's cancel stops it,
  // and a game that already runs is left running, as when the window closes.
  const std::shared_ptr<std::atomic<bool>>& cancel;
  std::ostream& out;

  Status operator()(const JavaSetup& mode) const {
    auto java = install_java_runtime(data_dir, mode.major, *cancel, print_progress(out));
    if (!java) return std::unexpected(java.error());
    print_progress(out)(fmt::format("Java hazır: {}", java->string()));
    return {};
  }

  Status operator()(const VanillaLaunch& mode) const {
    return play(mode.minecraft, Loader::Vanilla, std::nullopt);
  }

  Status operator()(const FabricLaunch& mode) const {
    return play(mode.minecraft, Loader::Fabric, mode.loader_version);
  }

  Status operator()(const ZClientLaunch&) const {
    auto version = official_version(data_dir, kZClientMinecraft);
    if (!version) return std::unexpected(version.error());
    auto account = offline_player(kTestAccountName);
    if (!account) return std::unexpected(account.error());
    // Fabric must offer a stable loader for the version, although the client mod's profile then
    // brings its own loader version.
    if (auto loader = default_loader_version(Loader::Fabric, version->id, std::nullopt); !loader) {
      return std::unexpected(loader.error());
    }
    auto profile = install_zclient(data_dir, launcher_server_list);
    if (!profile) return std::unexpected(profile.error());
    return launch(data_dir, test_state(std::move(*account), std::move(*profile)), std::move(*version), false, cancel,
                  out);
  }

  Status operator()(const LoaderTest& mode) const {
    auto version = official_version(data_dir, mode.minecraft);
    if (!version) return std::unexpected(version.error());
    auto account = offline_player(kTestAccountName);
    if (!account) return std::unexpected(account.error());
    auto loader_version = default_loader_version(mode.loader, version->id, mode.loader_version);
    if (!loader_version) return std::unexpected(loader_version.error());
    out << loader_display_name(mode.loader) << ' ' << loader_version->value_or("") << std::endl;
    Profile profile = test_profile(kLoaderProfileName, version->id, mode.loader, std::move(*loader_version));
    return launch(data_dir, test_state(std::move(*account), std::move(profile)), std::move(*version),
                  mode.install_only, cancel, out);
  }

  // The vanilla and Fabric launches; a loader's version is chosen before the profile is made.
  Status play(std::string_view minecraft, Loader loader, const std::optional<std::string>& requested) const {
    auto official = official_version_beside_launch(data_dir, minecraft);
    if (!official) return std::unexpected(official.error());
    ManifestVersion* version = &official->entry;
    auto account = offline_player(kTestAccountName);
    if (!account) return std::unexpected(account.error());
    std::optional<std::string> loader_version;
    if (loader != Loader::Vanilla) {
      auto chosen = default_loader_version(loader, version->id, requested);
      if (!chosen) return std::unexpected(chosen.error());
      loader_version = std::move(*chosen);
    }
    Profile profile = test_profile(kLaunchProfileName, version->id, loader, std::move(loader_version));
    return launch(data_dir, test_state(std::move(*account), std::move(profile)), std::move(*version), false, cancel,
                  out, std::move(official->confirm));
  }
};

}  // namespace

Status run_test_mode(const TestMode& mode, std::ostream& out, platform::CredentialStore& credentials) {
  const auto cancel = std::make_shared<std::atomic<bool>>(false);
  const platform::CancelOnTermination termination(*cancel);
  // Asked to end, the mode stops whatever request it waits for, also those that no cancel flag
  // reaches (the version list, the loaders' lists, the Java service's answer).
  const CancelEveryRequest every_request(*cancel);
  const std::filesystem::path data_dir = resolve_data_dir();
  if (auto prepared = prepare_data_dir(data_dir, credentials); !prepared) return prepared;
  auto lock = lock_instance(data_dir);
  if (!lock) return fail(std::move(lock.error().text));
  remove_interrupted_writes(data_dir);
  settle_interrupted_mod_changes(data_dir);
  // The lock is released when `lock` goes, whatever the mode's outcome.
  Status ran = std::visit(ModeRunner{data_dir, cancel, out}, mode);
  // Asked to end, the mode ends as cancelled, whatever step it was in when it noticed.
  if (cancel->load()) return std::unexpected(cancelled_error());
  return ran;
}

Result<bool> parse_command_line(std::span<const std::string> arguments) {
  auto mode = read_command_line(arguments);
  if (!mode) return std::unexpected(mode.error());
  if (!*mode) return false;
  const auto credentials = platform::make_secret_service_store();
  if (auto ran = run_test_mode(**mode, std::cout, *credentials); !ran) return std::unexpected(ran.error());
  return true;
}

}  // namespace zenvar
