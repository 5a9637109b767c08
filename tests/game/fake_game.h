#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zenvar::testing {

// The stand-in game (tests/game/fake_game/Main.java), compiled with javac and packed with jar
// into a temporary folder; its bytes, or none when no JDK is installed.
std::optional<std::string> build_fake_game_jar(const std::filesystem::path& work_dir);

// The modern argument lists of a version file, as the stand-in game reads them.
std::string fake_game_arguments_json();

}  // namespace zenvar::testing
