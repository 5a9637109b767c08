#pragma once

// The program's entry: the command line first (a test mode runs without any window and ends the
// program), then the launcher's start-up.

#include <span>
#include <string>

namespace zenvar {

// The arguments without the program's own path; gives the process's exit code. Failures are
// written, with their causes, as one line on standard error.
int start_launcher(std::span<const std::string> arguments);

}  // namespace zenvar
