#pragma once

// The launcher's services as the client mod's bridge reaches them: the core through its queue,
// the accounts' sign-in and sessions, the music service, remote pictures and the client mod's
// Iris install.

#include <filesystem>
#include <memory>

#include "core/core_queue.h"
#include "platform/credential_store.h"
#include "platform/opener.h"
#include "zclient/bridge_context.h"

namespace zenvar {

// What the game's sign-in and sessions reach besides the network.
struct BridgeSystem {
  std::shared_ptr<platform::CredentialStore> credentials;  // the accounts' refresh tokens
  platform::Opener opener;                                 // shows the sign-in page in the browser
  std::filesystem::path data_dir;                          // whose interface language the page takes
};

// The core is held weakly: once it has gone, the bridge's requests get "Çekirdek kapalı.".
// The music routes reach the process's music session, which the interface's commands share.
BridgeServices launcher_bridge_services(std::weak_ptr<const CoreService> core, BridgeSystem system);

// The bridge's command as the core's own.
Command core_command_of(BridgeCommand command);

}  // namespace zenvar
