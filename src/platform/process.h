#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "foundation/error.h"

namespace zenvar::platform {

// The operating system's id of a started process.
using ProcessId = std::int64_t;

// Starts a program and returns once it runs, without waiting for it to end. The program is
// named by its absolute path (a relative one is refused as an invalid argument) and is never
// looked up on the search path nor run through a shell; `arguments` follow the program's own name, one entry each, unchanged. The program
// keeps none of our open files: its standard input and output go to the null device and every
// other descriptor is closed, and it runs in a session of its own so that closing the
// launcher's terminal does not end it. Its exit is collected in the background, so it never
// lingers as a zombie. A failure to start carries the operating system's text.
Result<ProcessId> spawn_detached(const std::filesystem::path& program, std::span<const std::string> arguments);

}  // namespace zenvar::platform
