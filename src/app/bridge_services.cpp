#include "app/bridge_services.h"

#include "auth/session_refresh.h"
#include "foundation/base64.h"
#include "foundation/remote_image.h"
#include "zclient/performance_mods.h"

namespace zenvar {

Command core_command_of(BridgeCommand command) {
  return std::visit(
      [](auto& sent) -> Command {
        using T = std::decay_t<decltype(sent)>;
        if constexpr (std::is_same_v<T, bridge_command::Snapshot>) {
          return command::Snapshot{};
        } else if constexpr (std::is_same_v<T, bridge_command::GetNews>) {
          return command::GetNews{.refresh = false};
        } else if constexpr (std::is_same_v<T, bridge_command::AddLocalAccount>) {
          return command::AddLocalAccount{std::move(sent.name)};
        } else if constexpr (std::is_same_v<T, bridge_command::SelectAccount>) {
          return command::SelectAccount{sent.id};
        } else {
          return command::AddMicrosoftAccount{std::move(sent.account)};
        }
      },
      command);
}

BridgeServices launcher_bridge_services(std::weak_ptr<const CoreService> core) {
  BridgeServices services;
  services.core = [core = std::move(core)](BridgeCommand command) -> BridgeCoreReply {
    const auto service = core.lock();
    if (!service) return std::unexpected(std::string(kCoreClosedText));
    return core_request_blocking(*service, core_command_of(std::move(command)));
  };
  services.refresh_session = [](const Account& account, std::string_view client_id) {
    return refresh_microsoft_session(account, client_id);
  };
  // The browser sign-in joins this build with the Microsoft accounts; until then it answers as
  // a launch with a Microsoft account does.
  services.sign_in = [](std::string_view, const std::atomic<bool>&) -> Result<Account> {
    return fail(std::string(kMicrosoftSignInNotAvailableText));
  };
  services.fetch_picture = [](std::string_view url) -> Result<std::string> {
    auto picture = fetch_image(url, "sniffed:", check_sniffed_image);
    if (!picture) return std::unexpected(picture.error());
    return base64_decode(picture->data);
  };
  services.install_iris = [](const std::filesystem::path& data_dir, std::string_view minecraft) {
    return install_iris(data_dir, minecraft);
  };
  return services;
}

}  // namespace zenvar
