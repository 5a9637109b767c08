#include "game/launch.h"

#include <chrono>
#include <future>
#include <system_error>

#include <fmt/format.h>

#include "auth/offline_accounts.h"
#include "auth/session_refresh.h"
#include "foundation/cancel.h"
#include "foundation/clients.h"
#include "foundation/files.h"
#include "game/game_output.h"
#include "game/java_detection.h"
#include "game/library_rules.h"
#include "game/output_followers.h"
#include "game/version_store.h"
#include "platform/process.h"
#include "profiles/backups.h"
#include "profiles/profile_folders.h"

namespace zenvar {
namespace {

// How often a launch that a cancel may leave looks at the flag while the game runs.
constexpr auto kCancelCheck = std::chrono::milliseconds(100);

bool uses_mods_folder(Loader loader) {
  return loader == Loader::Fabric || loader == Loader::Quilt || loader == Loader::NeoForge || loader == Loader::Forge;
}

// The game's end; nothing when the launch was cancelled while the game runs and may leave it.
Result<std::optional<platform::ExitStatus>> follow_to_end(platform::ChildProcess& game, const LaunchRequest& request) {
  if (!request.cancel_leaves_game_running) {
    auto exit = game.wait();
    if (!exit) return std::unexpected(exit.error());
    return std::optional(*exit);
  }
  while (!request.cancel->load()) {
    auto exit = game.wait_for(kCancelCheck);
    if (!exit || *exit) return exit;
  }
  return std::optional<platform::ExitStatus>();
}

// What a launch needs before the game can start: the version file, the loader installed over it,
// the Java that runs it and every game file, checked or fetched.
struct PreparedGame {
  // The profile as installed: with the loader version chosen when it named none.
  Profile profile;
  nlohmann::json vanilla;  // the version file as downloaded
  nlohmann::json document;
  FetchedGameFiles files;
  VersionFolders folders;
  std::optional<std::filesystem::path> java;
};

Result<PreparedGame> prepare_game(const LaunchRequest& request, const Profile& profile, const LaunchLoaders& loaders,
                                  RememberingVerifiedFiles& checked) {
  const std::atomic<bool>& cancel = *request.cancel;
  auto game_files = game_files_http_client();
  if (!game_files) return std::unexpected(game_files.error());
  std::optional<VerifiedStoreRegistry::Handle> store_hold(
      verified_stores().open(verified_store_file(request.data_dir), request.data_dir));
  auto folders = version_folders(request.data_dir, request.version);
  if (!folders) return std::unexpected(folders.error());
  auto vanilla = fetch_version_document(*game_files, *folders, request.version, &cancel, &checked, request.report);
  if (!vanilla) return std::unexpected(vanilla.error());

  const std::uint32_t vanilla_major = java_major_of(*vanilla);
  const std::string& java_path = request.settings.java_path;
  const LoaderInstaller::JavaLocator locate_java = [&] {
    return resolve_java(request.data_dir, java_path, vanilla_major);
  };
  auto installed = loaders.installer.install_loader(request.data_dir, profile, *vanilla, locate_java, cancel,
                                                    request.report);
  if (!installed) return std::unexpected(installed.error());
  // A damaged file that the loader's installer made is removed and the installer run once more to
  // make it again; only a file still damaged afterwards stops the launch, at the library step.
  auto repaired = remove_damaged_installer_files(installed->document, folders->libraries_dir, &checked);
  if (!repaired) return std::unexpected(repaired.error());
  if (*repaired) {
    installed = loaders.installer.install_loader(request.data_dir, profile, *vanilla, locate_java, cancel,
                                                 request.report);
    if (!installed) return std::unexpected(installed.error());
  }
  Profile installed_profile = profile;
  installed_profile.loader_version = std::move(installed->loader_version);
  const nlohmann::json* document = &installed->document;

  const bool with_fabric = profile.loader == Loader::Fabric || profile.loader == Loader::Quilt;

  // Java is looked for while the files are checked and fetched (a probe starts a JVM); its
  // answer is awaited before anything else is done with them.
  std::future<Result<std::filesystem::path>> java_search;
  if (!request.install_only) {
    auto search = [&data_dir = request.data_dir, &java_path, major = java_major_of(*document)] {
      return resolve_java(data_dir, java_path, major);
    };
    try {
      java_search = std::async(std::launch::async, search);
    } catch (const std::system_error&) {
      java_search = std::async(std::launch::deferred, search);  // no thread to be had: in turn
    }
  }
  if (auto cancelled = check_cancel(cancel); !cancelled) return std::unexpected(cancelled.error());

  auto files = fetch_game_files(*folders, request.version, *document, GameFileClients{*game_files, with_fabric},
                                cancel, request.report, store_hold, &checked);
  std::optional<std::filesystem::path> java;
  if (java_search.valid()) {
    auto found = java_search.get();
    if (!found) return std::unexpected(found.error());
    java = std::move(*found);
  }
  if (!files) return std::unexpected(files.error());
  return PreparedGame{std::move(installed_profile), std::move(*vanilla),         std::move(installed->document),
                      std::move(*files),            std::move(*folders),         std::move(java)};
}

Result<std::filesystem::path> prepare_game_folder(const std::filesystem::path& data_dir, const Profile& profile) {
  const std::filesystem::path game_dir = profile_game_dir(data_dir, profile);
  if (auto created = create_folders(game_dir); !created) return std::unexpected(created.error());
  if (uses_mods_folder(profile.loader)) {
    if (auto created = create_folders(game_dir / "mods"); !created) return std::unexpected(created.error());
  }
  return game_dir;
}

Status backup_before_play(const std::filesystem::path& data_dir, const Profile& profile, const StatusReport& report) {
  auto backup = backup_profile_settings(data_dir, profile, BackupNotice(report));
  if (!backup) return std::unexpected(backup.error());
  if (*backup) report("Profil ayarları yedeklendi.");
  return {};
}

// Runs the prepared game: builds its command line, starts it, follows its output into the game's
// log until it ends, then backs the profile's settings up again.
Status play(const LaunchRequest& request, const Profile& profile, const PreparedGame& game,
            const MinecraftSession& session, const std::filesystem::path& game_dir) {
  // The last moment a cancel keeps the game from starting at all, and the last game log with it.
  if (auto checked = check_cancel(*request.cancel); !checked) return checked;
  const LaunchContext context{session,
                              request.settings.microsoft_client_id,
                              request.version.type,
                              game_dir,
                              game.files.assets_dir,
                              game.folders.natives_dir,
                              game.folders.libraries_dir,
                              game.files.class_path,
                              request.settings.memory_mb};
  auto arguments = game_command_line(game.document, context, request.join);
  if (!arguments) return std::unexpected(arguments.error());
  auto log = GameLog::create(game_dir / std::string(kGameLogName));
  if (!log) return std::unexpected(log.error());

  request.report("Minecraft başlatılıyor…");
  // The followers start first: a thread the system refuses stops the launch before any game runs.
  auto ready = std::make_shared<std::atomic<bool>>(false);
  auto followers =
      OutputFollowers::start(*log, session.access_token, GameStatusSink{request.report, ready, request.news});
  if (!followers) return fail("Minecraft başlatılamadı", followers.error());
  // The game is the player's: it keeps running when the launcher closes.
  auto child = platform::ChildProcess::start(platform::ChildCommand{.program = *game.java,
                                                                    .arguments = std::move(*arguments),
                                                                    .working_folder = game_dir,
                                                                    .ends_with_launcher = false});
  if (!child) return fail("Minecraft başlatılamadı", child.error());
  if (request.news) request.news(GameNews{GameNewsKind::Running, {}});
  request.report(fmt::format("Minecraft çalışıyor · işlem {}", child->id()));

  followers->follow(std::move(child->standard_output()), std::move(child->standard_error()));
  auto exit = follow_to_end(*child, request);
  if (!exit || !*exit) {
    // The followers read on while the game runs and end with the launcher's process.
    followers->leave();
    if (!exit) return std::unexpected(exit.error());
    request.report(fmt::format("ZenvarLauncher kapanıyor; Minecraft açık kalıyor · işlem {}", child->id()));
    return std::unexpected(cancelled_error());
  }
  followers->drain();

  if (auto backup = backup_profile_settings(request.data_dir, profile, BackupNotice(request.report)); !backup) {
    request.report(fmt::format("Oyun ayarları profil klasöründe duruyor; ek yedek oluşturulamadı: {}", backup.error().text()));
  }
  if ((*exit)->success()) {
    request.report("Oyun kapandı. Yeniden oynamaya hazır.");
    return {};
  }
  return fail(fmt::format("Minecraft hata koduyla kapandı: {}. Profil klasöründeki zenvarlauncher-game.log dosyasını kontrol edin.",
                          exit_status_text((*exit)->signalled, (*exit)->value)));
}

}  // namespace

std::string exit_status_text(bool signalled, int value) {
  if (signalled) return "signal " + std::to_string(value);
  const auto code = static_cast<std::uint32_t>(value);
  if ((code & 0x80000000U) != 0) return fmt::format("exit code: 0x{:x}", code);
  return "exit code: " + std::to_string(value);
}

Status launch_profile(const LaunchRequest& request, const LaunchLoaders& loaders) {
  const std::atomic<bool>& cancel = *request.cancel;
  const std::optional<Profile> profile = selected_profile(request.settings);
  if (!profile) return fail("Bir oyun profili seçin.");
  if (profile->version != request.version.id) return fail("Profil sürümü ile seçilen sürüm eşleşmiyor.");

  std::optional<MinecraftSession> session;
  if (!request.install_only) {
    const std::optional<Account> account = selected_account(request.settings);
    if (!account) return fail("Bir hesap seçin.");
    request.report("Oturum hazırlanıyor…");
    const std::shared_ptr<platform::CredentialStore> credentials =
        request.credentials ? request.credentials : platform::make_secret_service_store();
    auto refreshed = refresh_microsoft_session(*account, request.settings.microsoft_client_id, *credentials);
    if (!refreshed) return std::unexpected(refreshed.error());
    session = std::move(*refreshed);
  }
  if (auto checked = check_cancel(cancel); !checked) return checked;

  // Every file the launch finds good, so that recording the installation looks at none again.
  RememberingVerifiedFiles checked(verified_stores());
  auto game = prepare_game(request, *profile, loaders, checked);
  if (!game) return std::unexpected(game.error());
  if (request.confirm_version) {
    auto confirmed = request.confirm_version();
    if (!confirmed) return std::unexpected(confirmed.error());
    if (*confirmed != request.version) {
      LaunchRequest again = request;
      again.version = std::move(*confirmed);
      again.confirm_version = nullptr;
      return launch_profile(again, loaders);
    }
  }
  if (auto checked = check_cancel(cancel); !checked) return checked;

  auto game_dir = prepare_game_folder(request.data_dir, game->profile);
  if (!game_dir) return std::unexpected(game_dir.error());
  if (auto recorded = loaders.installer.write_install_record(request.data_dir, game->profile, request.version);
      !recorded) {
    return recorded;
  }
  if (auto recorded = record_launch_installation(request.data_dir, game->profile, request.version, &cancel,
                                                 loaders.profiles,
                                                 LaunchDocuments{game->vanilla, game->files.index, checked});
      !recorded) {
    return recorded;
  }
  if (request.install_only) {
    request.report("Profil dosyaları indirildi ve doğrulandı.");
    return {};
  }
  if (!session) return fail("Oturum eksik");
  if (!game->java) return fail("Java eksik");
  if (auto backup = backup_before_play(request.data_dir, game->profile, request.report); !backup) return backup;
  return play(request, game->profile, *game, *session, *game_dir);
}

}  // namespace zenvar
