#pragma once

// The rules of version files (on which systems a library or an argument applies) and the
// library step of an installation: artifacts for the class path, native archives unpacked.

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "foundation/http_client.h"
#include "foundation/verified_files.h"

namespace zenvar {

// The system as version-file rules see it: the real one. No optional feature is ever set.
struct GameSystem {
  std::string os_name;     // "linux"
  std::vector<std::string> arch_names;  // every name a rule may give this architecture ("x86_64", "amd64")
  std::string os_version;  // the kernel release
};

// The system this program runs on.
const GameSystem& current_game_system();

// Whether a rule list allows its element on the system (an absent or non-list value allows).
bool rules_allow(const nlohmann::json* rules, const GameSystem& system = current_game_system());

// The classifier of an element's native archive on this system (`natives`.<os name>, with every
// "${arch}" replaced by "64"), or none when the element names no natives for it.
std::optional<std::string> native_classifier(const nlohmann::json& library,
                                             const GameSystem& system = current_game_system());

}  // namespace zenvar
