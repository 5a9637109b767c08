#pragma once

#include <filesystem>
#include <optional>

namespace zenvar::testing {

// The shared folder of real data files, or none when it is absent on this machine. Tests that
// need it call GTEST_SKIP() with a message when it is missing.
std::optional<std::filesystem::path> fixtures_dir();

}  // namespace zenvar::testing

// Skips the current test, naming the missing fixture folder.
#define ZENVAR_REQUIRE_FIXTURES(dir_variable)                                                  \
  const auto dir_variable##_found = ::zenvar::testing::fixtures_dir();                          \
  if (!dir_variable##_found) GTEST_SKIP() << "shared fixtures folder not found; skipping test"; \
  const std::filesystem::path dir_variable = *dir_variable##_found
