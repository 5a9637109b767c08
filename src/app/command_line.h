#pragma once

// The command-line test modes: each runs one install or launch path without the window, so a
// script can exercise it. This module only reads and checks the arguments; test_modes.h runs
// what they ask for.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "foundation/error.h"
#include "records/profile.h"

namespace zenvar {

// --install-java <major>
struct JavaSetup {
  std::uint32_t major = 0;  // 8 to 99

  friend bool operator==(const JavaSetup&, const JavaSetup&) = default;
};

// --smoke-launch <Minecraft>
struct VanillaLaunch {
  std::string minecraft;

  friend bool operator==(const VanillaLaunch&, const VanillaLaunch&) = default;
};

// --smoke-launch <Minecraft> --fabric [loader version]
struct FabricLaunch {
  std::string minecraft;
  std::optional<std::string> loader_version;

  friend bool operator==(const FabricLaunch&, const FabricLaunch&) = default;
};

// --smoke-zclient: the client mod's own edition, on its fixed game version.
struct ZClientLaunch {
  friend bool operator==(const ZClientLaunch&, const ZClientLaunch&) = default;
};

// --smoke-install / --smoke-loader <Minecraft> <loader> [loader version]
struct LoaderTest {
  std::string minecraft;
  Loader loader = Loader::Fabric;  // never Vanilla
  std::optional<std::string> loader_version;
  bool install_only = false;  // --smoke-install stops once the files are installed

  friend bool operator==(const LoaderTest&, const LoaderTest&) = default;
};

using TestMode = std::variant<JavaSetup, VanillaLaunch, FabricLaunch, ZClientLaunch, LoaderTest>;

inline constexpr std::string_view kUnknownOptionText = "Bilinmeyen komut satırı seçeneği.";

// The argument that makes the command line unknown ("Bilinmeyen komut satırı seçeneği."): the
// first one when it names no option, or the one after an option that takes none (--smoke-zclient,
// --help, -h, --version). None when the command line is empty or starts with a mode that takes
// arguments, whose own checks then tell what is wrong.
std::optional<std::string> unknown_argument(std::span<const std::string> arguments);

// The line that follows "Bilinmeyen komut satırı seçeneği.": the argument as typed (invalid
// UTF-8 and control characters shown as U+FFFD, blanks at its ends as U+2423, a long one cut), or
// that it is empty, and where the options are told.
std::string unknown_argument_line(std::string_view argument);

// --help or -h, and --version, each alone: the program tells about itself and ends (exit code
// 0) before anything else is looked at. With any other argument beside them they are unknown
// options.
enum class ProgramInformation { Help, Version };
std::optional<ProgramInformation> read_information_request(std::span<const std::string> arguments);

// The arguments without the program's own path, compared byte for byte. No arguments give none
// (the window starts); otherwise the mode they ask for, or the message of the first check that
// fails (a Java version that is not a number has its own, beside the one of a number out of
// range). Nothing outside the arguments is looked at.
Result<std::optional<TestMode>> read_command_line(std::span<const std::string> arguments);

}  // namespace zenvar
