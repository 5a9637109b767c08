#pragma once

// The major versions that "-version" probes answered, remembered in java-probes.json of the data
// folder. A program is known by what running it executes: its path resolved (search path and
// links), with the device, inode, size and modification time of that file. While all of them are
// unchanged the remembered answer stands; any change, or a program that cannot be resolved,
// runs the probe again. Only successful probes are remembered.

#include <cstdint>
#include <filesystem>

#include "foundation/error.h"

namespace zenvar {

// The cache file of a data folder.
std::filesystem::path java_probes_file(const std::filesystem::path& data_dir);

// What `probe_java_version` gives for the program, from the cache when the program's file is
// unchanged since it was probed.
Result<std::uint32_t> probe_java_version_cached(const std::filesystem::path& data_dir,
                                                const std::filesystem::path& program);

}  // namespace zenvar
