#include "foundation/data_dir.h"

#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

#include "platform/app_data_dir.h"

namespace zenvar {
namespace {

constexpr const char* kDataDirVariables[] = {"ZENVARLAUNCHER_DATA_DIR", "ZLAUNCHER_DATA_DIR"};

std::filesystem::path chosen_data_dir() {
  for (const char* variable : kDataDirVariables) {
    if (const char* value = std::getenv(variable)) return std::filesystem::path(value);
  }
  constexpr const char* kFolderName = "#ZenvarLauncher";
  if (auto roaming = platform::roaming_app_data_dir()) return *roaming / kFolderName;
  return std::filesystem::path("data") / kFolderName;
}

}  // namespace

std::filesystem::path resolve_data_dir() {
  const std::filesystem::path chosen = chosen_data_dir();
  if (chosen.is_absolute()) return chosen;
  std::error_code error;
  const std::filesystem::path working_folder = std::filesystem::current_path(error);
  // Without a working folder to read, the relative path is all there is.
  if (error) return chosen;
  return chosen.empty() ? working_folder : working_folder / chosen;
}

Status check_data_dir_variables() {
  for (const char* variable : kDataDirVariables) {
    const char* value = std::getenv(variable);
    if (value == nullptr) continue;
    if (*value != '\0') return {};
    return fail(fmt::format("{} ortam değişkeni boş; veri klasörünün yolunu verin ya da değişkeni kaldırın.",
                            variable));
  }
  return {};
}

}  // namespace zenvar
