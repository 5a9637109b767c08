#include "foundation/data_dir.h"

#include <cstdlib>

#include "platform/app_data_dir.h"

namespace zenvar {

std::filesystem::path resolve_data_dir() {
  for (const char* variable : {"ZENVARLAUNCHER_DATA_DIR", "ZLAUNCHER_DATA_DIR"}) {
    if (const char* value = std::getenv(variable)) return std::filesystem::path(value);
  }
  constexpr const char* kFolderName = "#ZenvarLauncher";
  if (auto roaming = platform::roaming_app_data_dir()) return *roaming / kFolderName;
  return std::filesystem::path("data") / kFolderName;
}

}  // namespace zenvar
