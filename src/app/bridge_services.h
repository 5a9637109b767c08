#pragma once

// The launcher's services as the client mod's bridge reaches them: the core through its queue,
// the accounts' sign-in and sessions, remote pictures and the client mod's Iris install.

#include <memory>

#include "core/core_queue.h"
#include "zclient/bridge_context.h"

namespace zenvar {

// The core is held weakly: once it has gone, the bridge's requests get "Çekirdek kapalı.".
BridgeServices launcher_bridge_services(std::weak_ptr<const CoreService> core);

// The bridge's command as the core's own.
Command core_command_of(BridgeCommand command);

}  // namespace zenvar
