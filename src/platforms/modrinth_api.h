#pragma once

// The one road to Modrinth's API (version 2): modrinth_get with its two-minute answer cache and
// the back-off that Modrinth's rate limit asks for, and the two rules every Modrinth caller
// shares: the identifier syntax and whether a version fits a game version and loaders.

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "platforms/api_answer.h"
#include "records/services/modrinth.h"

namespace zenvar {

// The largest answer body read from the API.
inline constexpr std::size_t kMaxModrinthAnswerBytes = 8 * 1024 * 1024;

// GET of `path` (relative to the API base, no leading "/") with the pairs form-encoded in
// order; the answer parsed as JSON. A fresh answer to the same address comes from memory, even
// while Modrinth has asked the launcher to back off; no redirect is followed.
Result<nlohmann::json> modrinth_get(std::string_view path, const QueryPairs& query);

// 1 to 100 bytes of ASCII letters, digits, "-" and "_", else "Modrinth kimliği geçersiz.".
// Every identifier that goes into a Modrinth path passes this first.
Status check_modrinth_id(std::string_view id);

// True when the version lists the game version and at least one of the loader names (exact,
// case-sensitive comparisons; an empty list on either side gives false).
bool version_supports(const ModrinthVersion& version, std::string_view game_version,
                      std::span<const std::string> loaders);

// How long to hold back after an answer asked for it, from its "retry-after" header or, without
// one, its "x-ratelimit-reset" header, in seconds: a decimal number of visible ASCII written as
// it stands (fractions, a sign and an exponent allowed), clamped to 1 to 3,600; 60 seconds when
// neither header is there or the value is no finite number.
std::chrono::duration<double> modrinth_rate_limit_wait(const std::optional<std::string>& retry_after,
                                                       const std::optional<std::string>& ratelimit_reset);

}  // namespace zenvar
