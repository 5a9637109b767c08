#pragma once

// To a player Sodium.jar and sodium.jar are the same mod, even on a file system that tells them
// apart: clashes with a folder's entries are found by comparing names ASCII-case-insensitively
// against the folder's listing.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "foundation/error.h"

namespace zenvar {

// The names in the folder, lower-cased in ASCII; empty when the folder does not exist.
Result<std::set<std::string, std::less<>>> lower_case_names(const std::filesystem::path& folder);

// True when the name, lower-cased in ASCII, is among them.
bool name_taken(const std::set<std::string, std::less<>>& names, std::string_view name);

// "Dosya zaten var; harici modun üzerine yazılmaz." with the taken name as its cause, so that the
// player knows which file stands in the way.
Error name_taken_error(const std::filesystem::path& taken);

}  // namespace zenvar
