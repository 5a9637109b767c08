#pragma once

// Browsing CurseForge: the paged search by content kind and the category list of a kind.

#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "platforms/curseforge_keys.h"
#include "records/services/search_args.h"

namespace zenvar {

// CurseForge's class of a content kind: "mod" 6, "resourcepack" 12, "shader" 6552, "modpack"
// 4471, "datapack" 6945 (exact texts); any other fails with "İçerik türü geçersiz.".
Result<std::uint32_t> curseforge_class_id(std::string_view kind);

// 1 to 32 bytes of ASCII letters, digits, "-", "." and "_", else "Oyun sürümü geçersiz.".
Status check_curseforge_game_version(std::string_view game_version);

// CurseForge's answer to "mods/search" ({data, pagination}) unchanged. Refuses, in this order,
// broken limits ("Arama sınırları geçersiz."), an unknown sort ("Sıralama geçersiz."), an unknown
// kind and a malformed game version before anything is sent. Only a mod search carries a loader.
Result<nlohmann::json> search_curseforge(const CurseForgeKeys& keys, const CfSearch& search);

// CurseForge's answer to "categories" for the kind's class, unchanged.
Result<nlohmann::json> list_curseforge_categories(const CurseForgeKeys& keys, std::string_view kind);

}  // namespace zenvar
