#pragma once

// The one road to CurseForge's API (version 1): curseforge_get with its two-minute answer cache,
// and the uncached request underneath it.

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "platforms/api_answer.h"
#include "platforms/curseforge_keys.h"

namespace zenvar {

// The largest answer body read from the API.
inline constexpr std::size_t kMaxCurseForgeAnswerBytes = 8 * 1024 * 1024;

// CurseForge's game id of Minecraft, carried by every query that names a game.
inline constexpr std::uint32_t kMinecraftGameId = 432;

// CurseForge serves no item past the first 10,000 of a listing or a search: a page whose index
// plus size passes this is never asked for.
inline constexpr std::uint64_t kCurseForgeResultWindow = 10'000;

// One GET of `path` (relative to the API base) with the key and the pairs, its answer parsed as
// JSON; no cache, no redirect followed. Failures: "CurseForge adresi reddedildi." (a path that
// leaves the API host), "CurseForge bağlantısı kurulamadı" (with the client's error as cause),
// "CurseForge API anahtarı geçersiz veya yetkisiz." (401, 403), "CurseForge içeriği bulunamadı."
// (404), "CurseForge istek sınırına ulaşıldı. Biraz sonra tekrar deneyin." (429), the client's
// status error (other 400 to 599), "CurseForge yanıtı çok büyük." (over 8 MiB), the read error or
// the JSON reader's error. The key appears in no error.
Result<nlohmann::json> curseforge_request(std::string_view key, std::string_view path, const QueryPairs& query);

// The cached road every other CurseForge read takes: a fresh answer to the same path and pairs
// comes from memory (with or without a key); otherwise the key in force is resolved and the
// request made. Only successful answers are kept.
Result<nlohmann::json> curseforge_get(const CurseForgeKeys& keys, std::string_view path, const QueryPairs& query);

// Forgets every cached answer.
void clear_curseforge_cache();

}  // namespace zenvar
