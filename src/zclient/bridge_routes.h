#pragma once

// The bridge's route table and the shared pieces of its handlers. A handler takes the context
// and the request body (null when empty) and gives the answer's JSON value or one error.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "zclient/bridge_context.h"

namespace zenvar {

inline constexpr std::string_view kUnknownBridgeRequestText = "Bilinmeyen istek.";

using BridgeHandler = Result<nlohmann::json> (*)(BridgeContext& context, const nlohmann::json& body);

// The handler of exactly this method and path, or nothing.
BridgeHandler find_bridge_route(std::string_view method, std::string_view path);

// The text value of `key` in an object body; "<key> alanı eksik." otherwise.
Result<std::string> bridge_json_field(const nlohmann::json& body, std::string_view key);

// {"ok":true}
nlohmann::json bridge_ok_answer();

// Sends the command to the core; its refusal becomes the error.
Result<StateReply> bridge_core_request(BridgeContext& context, BridgeCommand command);

// The general routes.
Result<nlohmann::json> bridge_ping(BridgeContext& context, const nlohmann::json& body);
Result<nlohmann::json> bridge_news(BridgeContext& context, const nlohmann::json& body);
Result<nlohmann::json> bridge_image(BridgeContext& context, const nlohmann::json& body);
Result<nlohmann::json> bridge_iris_install(BridgeContext& context, const nlohmann::json& body);
Result<nlohmann::json> bridge_music_login(BridgeContext& context, const nlohmann::json& body);
Result<nlohmann::json> bridge_music_control(BridgeContext& context, const nlohmann::json& body);
Result<nlohmann::json> bridge_music_status(BridgeContext& context, const nlohmann::json& body);
Result<nlohmann::json> bridge_now_playing(BridgeContext& context, const nlohmann::json& body);

}  // namespace zenvar
