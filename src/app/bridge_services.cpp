/*
 * Builds the set of callables through which the bridge reaches the launcher. Requests for the core
 * are translated into its own commands and wait for the reply from its queue, while session
 * refresh, sign-in, music, pictures and the Iris install call their functions directly. Each
 * callable owns or looks up what it needs, so the set can outlive the call that built it.
 */
#include "app/bridge_services.h"

#include "auth/microsoft_sign_in.h"
#include "auth/session_refresh.h"
#include "community/spotify_player.h"
#include "community/spotify_session.h"
#include "foundation/base64.h"
#include "foundation/remote_image.h"
#include "records/appearance_store.h"
#include "zclient/performance_mods.h"

namespace zenvar {

Command core_command_of(BridgeCommand command) {
  // The command arrives by value, so its strings can be moved into the core's command instead of
  // copied.
  return std::visit(
      [](auto& sent) -> Command {
        using T = std::decay_t<decltype(sent)>;
        if constexpr (std::is_same_v<T, bridge_command::Snapshot>) {
          return command::Snapshot{};
        } else if constexpr (std::is_same_v<T, bridge_command::GetNews>) {
          // A news request from the bridge never asks for a refresh.
          return command::GetNews{.refresh = false};
        } else if constexpr (std::is_same_v<T, bridge_command::AddLocalAccount>) {
          return command::AddLocalAccount{std::move(sent.name)};
        } else if constexpr (std::is_same_v<T, bridge_command::SelectAccount>) {
          return command::SelectAccount{sent.id};
        } else {
          // The last branch takes every remaining alternative. A new bridge command without its
          // own branch lands here, and compiles only if it has a fitting account member.
          return command::AddMicrosoftAccount{std::move(sent.account)};
        }
      },
      command);
}

namespace {

// The music service's records as the game reads them.
nlohmann::json json_of(const std::string& record) { return nlohmann::json::parse(record); }

// The callables capture nothing and ask for the process's session on each call. Status and
// playback turn the fetched record into text and parse it back into JSON; a failed fetch returns
// its error before that step.
BridgeMusic process_music() {
  return BridgeMusic{
      .authorize = [] { return process_spotify_session().authorize(); },
      .control = [](const std::string& action, std::optional<std::int64_t> value) {
        return control_spotify_player(process_spotify_session(), action, value);
      },
      .status = []() -> Result<nlohmann::json> {
        auto status = fetch_spotify_profile(process_spotify_session());
        if (!status) return std::unexpected(status.error());
        return json_of(serialize_spotify_status(*status));
      },
      .now_playing = []() -> Result<nlohmann::json> {
        auto playing = fetch_spotify_playback(process_spotify_session());
        if (!playing) return std::unexpected(playing.error());
        return json_of(serialize_now_playing(*playing));
      }};
}

}  // namespace

BridgeServices launcher_bridge_services(std::weak_ptr<const CoreService> core, BridgeSystem system) {
  BridgeServices services;
  // The locked pointer keeps the core alive until the blocking request has its reply; between
  // requests this callable does not prolong its life.
  services.core = [core = std::move(core)](BridgeCommand command) -> BridgeCoreReply {
    const auto service = core.lock();
    if (!service) return std::unexpected(std::string(kCoreClosedText));
    return core_request_blocking(*service, core_command_of(std::move(command)));
  };
  // Copies the shared pointer, and must do so before the sign-in callable below moves the whole
  // system away.
  services.refresh_session = [credentials = system.credentials](const Account& account, std::string_view client_id) {
    return refresh_microsoft_session(account, client_id, *credentials);
  };
  services.sign_in = [system = std::move(system)](std::string_view client_id,
                                                  const std::atomic<bool>& cancel) -> Result<Account> {
    // The appearance is loaded at each sign-in, so a language changed since the launcher started
    // is used.
    const SignInContext context{.credentials = *system.credentials,
                                .opener = system.opener,
                                .page_language = load_appearance(system.data_dir).language};
    // The game follows the sign-in through the status route; its progress texts stay here.
    return microsoft_sign_in(client_id, cancel, [](const std::string&) {}, context);
  };
  services.music = process_music();
  services.fetch_picture = [](std::string_view url) -> Result<std::string> {
    auto picture = fetch_image(url, "sniffed:", check_sniffed_image);
    if (!picture) return std::unexpected(picture.error());
    // The fetched image carries its data as base64, while the bridge is given the raw bytes.
    return base64_decode(picture->data);
  };
  services.install_iris = [](const std::filesystem::path& data_dir, std::string_view minecraft) {
    return install_iris(data_dir, minecraft);
  };
  return services;
}

}  // namespace zenvar
