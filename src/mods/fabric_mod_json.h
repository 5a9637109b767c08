#pragma once

#include <filesystem>

#include "foundation/error.h"
#include "records/services/fabric_meta.h"

namespace zenvar {

// The fabric.mod.json of a mod jar: at most 1 MiB of the entry of exactly that name, with tabs
// and line breaks read as spaces (so that texts broken across lines still read).
Result<FabricMeta> read_fabric_mod_json(const std::filesystem::path& jar);

}  // namespace zenvar
