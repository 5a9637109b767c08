#pragma once

// Tools that some tests need from the machine rather than from the build: the JDK, which builds
// and runs the stand-in game. Where one is missing, such a test skips on a developer's machine, naming
// what is missing; in CI, where scripts/setup installs every one of them, a missing tool is a
// fault of the machine's set-up and the test fails instead. CI is told by the variable CI (which
// CI services set) or ZENVARLAUNCHER_CI, set to anything but "", "0" or "false".

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zenvar::testing {

inline bool running_in_ci() {
  for (const char* name : {"ZENVARLAUNCHER_CI", "CI"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && std::string_view(value) != "" && std::string_view(value) != "0" &&
        std::string_view(value) != "false") {
      return true;
    }
  }
  return false;
}

// Why the JDK cannot be used (java, javac or jar is not installed), or none when it can.
inline std::optional<std::string> jdk_missing() {
  for (const char* tool : {"/usr/bin/java", "/usr/bin/javac", "/usr/bin/jar"}) {
    std::error_code error;
    if (!std::filesystem::exists(tool, error)) return std::string(tool) + " is not installed (scripts/setup installs a JDK)";
  }
  return std::nullopt;
}

}  // namespace zenvar::testing

// Skips the current test when the JDK is missing, or fails it in CI. In a test body or SetUp().
#define ZENVAR_REQUIRE_JDK()                                                             \
  if (const auto zenvar_jdk_missing = ::zenvar::testing::jdk_missing()) {                \
    if (::zenvar::testing::running_in_ci()) FAIL() << *zenvar_jdk_missing << " (in CI)"; \
    GTEST_SKIP() << *zenvar_jdk_missing;                                                 \
  }
