#pragma once

// CurseForge projects and files, checked to belong to Minecraft, to the project asked for and to
// the profile's game version and loader.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "platforms/curseforge_keys.h"
#include "records/profile.h"
#include "records/services/curseforge.h"

namespace zenvar {

// A CurseForge project or file id is a positive number; 0 fails with "CurseForge kimliği
// geçersiz." before anything is sent.
Status check_curseforge_id(std::uint32_t id);

// The project page: {"project": the project's data, "description": its description's data, or
// null when that read failed}. A project of another game fails with "Bu içerik Minecraft için
// değil.".
Result<nlohmann::json> fetch_curseforge_project(const CurseForgeKeys& keys, std::uint32_t project);

// One file of the project; a file of another project fails with "Dosya bu projeye ait değil.".
Result<CfFile> fetch_curseforge_file(const CurseForgeKeys& keys, std::uint32_t project, std::uint32_t file);

// Every file of the project for the game version, read page by page (50 a page, up to the total
// CurseForge reports or the end of its 10,000-file window), that is available, belongs to the
// project, lists the game version (exactly) and, with a loader, one of its names
// (curseforge_loader_names, ASCII case ignored); stable releases first, then by date, the latest first. No loader means no loader
// condition (packs); a loader that takes no mods fails with "Bu profil mod desteklemiyor.".
Result<std::vector<CfFile>> list_curseforge_files(const CurseForgeKeys& keys, std::uint32_t project,
                                                  std::string_view game_version, std::optional<Loader> loader);

}  // namespace zenvar
