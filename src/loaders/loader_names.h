#pragma once

// How each loader is named: in messages (its display name) and on disk (the folder of its
// stored version documents under <data>/minecraft).

#include <string_view>

#include "records/profile.h"

namespace zenvar {

// "Fabric", "Quilt", "NeoForge", "Forge", "OptiFine"; empty for Vanilla.
std::string_view loader_display_name(Loader loader);
// "fabric", "quilt", "neoforge", "forge", "optifine"; empty for Vanilla.
std::string_view loader_folder_word(Loader loader);

}  // namespace zenvar
