#pragma once

// The one routine that turns the selected profile, account and version into a running game:
// every file checked and fetched, the installation recorded, the settings backed up, the game
// started with its output followed, and the settings backed up again when it ends. In
// install-only mode it stops once the game files are complete and recorded.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "foundation/error.h"
#include "game/game_files.h"
#include "game/launch_arguments.h"
#include "game/loader_installer.h"
#include "game/loader_profiles.h"
#include "platform/credential_store.h"
#include "records/game_news.h"
#include "records/services/version_manifest.h"
#include "records/state.h"

namespace zenvar {

struct LaunchRequest {
  std::filesystem::path data_dir;
  State settings;            // a copy taken when the job started
  ManifestVersion version;   // the entry of the official version list to play
  std::shared_ptr<std::atomic<bool>> cancel;
  StatusReport report;       // each call becomes one status event
  bool install_only = false;
  std::optional<JoinTarget> join;
  // Where the Microsoft accounts' sessions are kept; the desktop's Secret Service when none is
  // given. A local account's launch never reaches it.
  std::shared_ptr<platform::CredentialStore> credentials;
  // When set, gives the version's entry as a request for the version list (running beside the
  // launch) confirms it. It is asked once the files are checked; an entry other than `version`
  // makes the launch start again with that one.
  std::function<Result<ManifestVersion>()> confirm_version;
  // Whether a cancel while the game runs ends the launch at once and leaves the game running,
  // as the launcher's own end does: so for a command-line mode asked to end. Otherwise the
  // launch follows the game to its end whatever the flag says, since the window holds the game's
  // run as its one operation in progress.
  bool cancel_leaves_game_running = false;
  // Where the news of the game go (records/game_news.h): that it runs, that it is ready, and the
  // servers it joins and leaves. May be empty when nobody follows them.
  std::function<void(const GameNews&)> news;
};

// The mod loaders, through the two interfaces they implement.
struct LaunchLoaders {
  const LoaderInstaller& installer;
  const LoaderProfiles& profiles;
};

// Install-only: success once the files are recorded. Otherwise the game's start is told as the
// Running news, then as the status text "Minecraft çalışıyor · işlem <id>", and the launch
// follows the game: success once it exited with code 0; any other end is "Minecraft hata koduyla
// kapandı: exit code: N. …". A cancel just before the game would start ends the launch with
// "İşlem iptal edildi." and no game; with `cancel_leaves_game_running`, so does a cancel while it
// runs, once the launch has said that the game goes on.
Status launch_profile(const LaunchRequest& request, const LaunchLoaders& loaders);

// "exit code: N" (a crash code with its top bit set as 0x-hexadecimal), or "signal N".
std::string exit_status_text(bool signalled, int value);

}  // namespace zenvar
