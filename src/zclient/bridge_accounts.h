#pragma once

// The running game's account routes and its Microsoft sign-in, which runs on a worker thread of
// its own while the game polls its status.

#include <atomic>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "zclient/bridge_context.h"

namespace zenvar {

// The device-login page the status answer names.
inline constexpr std::string_view kDeviceLoginAddress = "https://microsoft.com/devicelogin";

// {"accounts":[…],"selected":id or null}
nlohmann::json bridge_accounts_json(const StateReply& reply);

Result<nlohmann::json> bridge_accounts(BridgeContext& context, const nlohmann::json& body);
Result<nlohmann::json> bridge_add_local_account(BridgeContext& context, const nlohmann::json& body);
Result<nlohmann::json> bridge_select_account(BridgeContext& context, const nlohmann::json& body);
Result<nlohmann::json> bridge_microsoft_start(BridgeContext& context, const nlohmann::json& body);
Result<nlohmann::json> bridge_microsoft_status(BridgeContext& context, const nlohmann::json& body);
Result<nlohmann::json> bridge_microsoft_cancel(BridgeContext& context, const nlohmann::json& body);

// The sign-in worker's body: signs in, adds the account through the core, waits until the core
// lists it (by id) and records the outcome for the status route.
void bridge_login_worker(std::shared_ptr<BridgeContext> context, std::string microsoft_client_id,
                         std::shared_ptr<std::atomic<bool>> cancel);

}  // namespace zenvar
