#pragma once

// The mod browser's search of Modrinth: the interface's search record checked field by field,
// its filters turned into Modrinth's facets, the answer returned as Modrinth gives it.

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "records/services/search_args.h"

namespace zenvar {

// Modrinth's search answer ({hits, offset, limit, total_hits}) unchanged. A search that breaks a
// limit or names an unknown sort, type, category or filter is refused before anything is sent.
Result<nlohmann::json> search_modrinth(const ModrinthSearch& search);

}  // namespace zenvar
