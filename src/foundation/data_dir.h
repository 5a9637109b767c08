#pragma once

#include <filesystem>

namespace zenvar {

// The launcher's data folder, read from the environment on every call; creates nothing.
// ZENVARLAUNCHER_DATA_DIR, then ZLAUNCHER_DATA_DIR, are used unchanged when present (even
// empty); otherwise "#ZenvarLauncher" in the roaming application-data folder, or in the
// relative folder "data" when the system names no such folder.
std::filesystem::path resolve_data_dir();

}  // namespace zenvar
