#pragma once

// The vanilla client jar that the loader installers patch: the same file the vanilla launch
// uses, <game dir>/versions/<mc>/<mc>.jar, made sure of against the version document's SHA-1.

#include <atomic>
#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/error.h"

namespace zenvar {

// The jar's path once it is there with the right digest; "İstemci adresi eksik" or "İstemci
// özeti eksik" when the document does not name it.
Result<std::filesystem::path> ensure_vanilla_client_jar(const std::filesystem::path& game_dir,
                                                        std::string_view minecraft, const nlohmann::json& vanilla,
                                                        const std::atomic<bool>& cancel);

}  // namespace zenvar
