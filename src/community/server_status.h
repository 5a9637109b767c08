#pragma once

// How a status ping's JSON answer becomes a server's status.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "records/snapshot.h"

namespace zenvar {

inline constexpr std::uint32_t kMaxLatencyMs = 60'000;
inline constexpr std::uint64_t kMaxPlayerCount = 10'000'000;
inline constexpr std::size_t kMaxMotdCharacters = 200;
inline constexpr std::size_t kMaxVersionCharacters = 40;
inline constexpr std::size_t kMinFaviconBytes = 22;
inline constexpr std::size_t kMaxFaviconBytes = 120'000;
inline constexpr std::string_view kFaviconPrefix = "data:image/png;base64,";

// The status of a server that could not be resolved, reached or understood.
inline ServerStatus offline_status() { return {}; }

// The answer's JSON value (any type) and the measured latency as an online status.
ServerStatus parse_server_status(const nlohmann::json& answer, std::uint32_t latency_ms);

// Appends the plain text of a message-of-the-day value: strings, arrays element by element,
// objects by their "text" and then their "extra" members; nothing else counts.
void flatten_motd(const nlohmann::json& value, std::string& out);

// Formatting codes (a section sign and the character after it) removed, every line trimmed,
// empty lines dropped, the rest joined with line feeds.
std::string clean_status_text(std::string_view text);

}  // namespace zenvar
