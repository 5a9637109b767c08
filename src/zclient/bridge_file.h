#pragma once

// What the running game needs to find the bridge: its port and a secret token, new at every
// start, published in bridge.json in the client mod's game folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/error.h"

namespace zenvar {

// 32 bytes of the system's random source as 64 lower-case hexadecimal characters.
Result<std::string> make_bridge_token();

// Compares a presented secret with the expected one without revealing, by the time it takes,
// where they first differ; only a difference in length answers at once.
bool secrets_match(std::string_view presented, std::string_view expected);

// {"port":P,"token":"T"}, compact.
std::string bridge_file_text(std::uint16_t port, std::string_view token);

// Writes bridge.json atomically, readable by its owner only, into the game folder, which is
// created (as are the client mod's folders above it) and kept private to its owner. An earlier
// file, left by a launcher that did not end cleanly, is replaced whole.
Status write_bridge_file(const std::filesystem::path& data_dir, std::uint16_t port, std::string_view token);

// Removes bridge.json while it still holds this port and token; a file that names another bridge
// (one that a later launcher wrote) is left to it. No file is no failure.
Status remove_bridge_file(const std::filesystem::path& data_dir, std::uint16_t port, std::string_view token);

// bridge.json's place in a data folder.
std::filesystem::path bridge_file_path(const std::filesystem::path& data_dir);

// remove_bridge_file for a process that is ended by force: the file at `path` is removed while it
// holds exactly `text` (bridge_file_text of its bridge), with async-signal-safe calls only and
// nothing allocated. Whatever fails leaves the file.
void remove_bridge_file_by_force(const char* path, std::string_view text) noexcept;

}  // namespace zenvar
