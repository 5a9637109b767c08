#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace zenvar::testing {

// The stand-in game (tests/game/fake_game/Main.java), compiled with javac and packed with jar
// into a temporary folder: its bytes, or what failed with the tool's own output (a missing JDK
// among the causes: tests check for it first, see support/required_tools.h).
std::expected<std::string, std::string> build_fake_game_jar(const std::filesystem::path& work_dir);

// The modern argument lists of a version file, as the stand-in game reads them.
std::string fake_game_arguments_json();

}  // namespace zenvar::testing
