#pragma once

// A Minecraft player's current skin for the interface's preview: found through Mojang's profile,
// session and texture services by name or profile uuid, and kept for 30 minutes in `skins` in
// the data folder. An older entry stands in when the services cannot give an answer.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>

#include "foundation/error.h"
#include "records/account_cache.h"

namespace zenvar {

// How long a cache entry answers without asking the services again.
inline constexpr std::chrono::seconds kSkinCacheLifetime{1800};
// The largest skin picture accepted.
inline constexpr std::size_t kMaxSkinBytes = 262'144;

// The player's skin, or none when the player has no custom skin or does not exist. A valid
// uuid (see normalize_uuid_text) is looked up as it is and the name is not used; otherwise the
// name (1 to 16 ASCII letters, digits or "_", else "Geçersiz oyuncu adı.") is turned into a uuid
// by the profile service. A fresh cache entry answers without a request; a successful lookup,
// also one that finds no skin, is cached (a cache that cannot be written is no failure).
// Failures, each replaced by the player's cache entry however old when there is one:
// "Mojang profil servisine ulaşılamadı" / "Mojang oturum servisine ulaşılamadı" with the
// transport error, "Mojang yanıtında oyuncu kimliği yok", "Skin verisi çözülemedi" with the
// Base64 fault, "Beklenmeyen skin adresi." for a picture outside the texture service, "Skin
// dosyası geçersiz." for a picture that is not a PNG within the image limits or not 8 to
// 262,144 bytes, "Mojang yanıtı okunamadı" with the JSON fault, and the HTTP client's errors.
// Pictures, also cached ones, are checked before they are given.
Result<std::optional<Skin>> fetch_player_skin(const std::filesystem::path& data_dir, std::string_view name,
                                              std::optional<std::string_view> uuid,
                                              std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace zenvar
