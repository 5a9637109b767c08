#pragma once

#include <filesystem>

#include "foundation/error.h"

namespace zenvar {

// The launcher's data folder, read from the environment on every call; creates nothing.
// ZENVARLAUNCHER_DATA_DIR, then ZLAUNCHER_DATA_DIR, are used when present; otherwise
// "#ZenvarLauncher" in the roaming application-data folder, or in the folder "data" when the
// system names no such folder. A relative folder is taken from the working folder, which the
// launcher never changes, and given as an absolute path: the game runs in its instance folder,
// where a relative class path would lead nowhere. A variable that is set but empty gives the
// working folder (the start refuses it first: check_data_dir_variables).
std::filesystem::path resolve_data_dir();

// The start's check of the environment's choice of the data folder: the first of the two
// variables that is set must not be empty, else its refusal names it.
Status check_data_dir_variables();

}  // namespace zenvar
