#pragma once

// Running a command-line test mode: the same data folder, single-instance lock and operations as
// the windowed launcher, but with a state made in memory (a local test account and one test
// profile) in place of the saved settings, and progress written as lines of text.

#include <iosfwd>
#include <span>
#include <string>

#include "app/command_line.h"
#include "foundation/error.h"
#include "platform/credential_store.h"

namespace zenvar {

// Runs the mode to its end on the calling thread, holding the data folder's lock throughout;
// progress lines go to `out`. `credentials` carries stored sign-ins over when an older data
// folder is migrated first.
Status run_test_mode(const TestMode& mode, std::ostream& out, platform::CredentialStore& credentials);

// The program's first step: false without arguments (the window starts), true once the mode
// they ask for has run and succeeded, else the error of the command line or of the mode.
Result<bool> parse_command_line(std::span<const std::string> arguments);

}  // namespace zenvar
