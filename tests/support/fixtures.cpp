/*
 * Finds the test data folder: the environment variable overrides the built-in path, and anything
 * but an existing folder gives none.
 */
#include "support/fixtures.h"

#include <cstdlib>

namespace zenvar::testing {

std::optional<std::filesystem::path> fixtures_dir() {
  std::filesystem::path dir = ZENVAR_FIXTURES_DIR;
  if (const char* override_dir = std::getenv("ZENVARLAUNCHER_FIXTURES_DIR")) dir = override_dir;
  std::error_code error;
  if (!std::filesystem::is_directory(dir, error)) return std::nullopt;
  return dir;
}

}  // namespace zenvar::testing
