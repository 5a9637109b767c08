#pragma once

// Running one program of a loader's installation (a Forge or NeoForge processor, OptiFine's
// Patcher) with the game version's Java: an argument vector, never a shell; a working folder;
// both output streams drained; the cancel flag watched while it runs, a cancelled run killed.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "platform/process.h"

namespace zenvar {

struct InstallerStepRun {
  platform::ExitStatus exit;
  // The last lines of standard error, whole, decoded with U+FFFD for bad bytes, without their
  // line ends; oldest first.
  std::vector<std::string> last_error_lines;
};

struct InstallerStep {
  std::filesystem::path java;
  std::vector<std::string> arguments;
  std::filesystem::path working_folder;
  std::size_t kept_error_lines = 6;
  // The error a program that cannot be started gives, with the system's error as its cause.
  std::string_view start_failure;
};

// Runs the step to its end. A set cancel flag kills the program and gives "İşlem iptal
// edildi." once it has ended. Standard output is read and dropped.
Result<InstallerStepRun> run_installer_step(const InstallerStep& step, const std::atomic<bool>& cancel);

}  // namespace zenvar
