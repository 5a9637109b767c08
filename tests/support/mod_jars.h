#pragma once

// Real (tiny) mod jars for tests: zip files with the entries a mod loader reads.

#include <string>

#include <nlohmann/json.hpp>

namespace zenvar::testing {

// A jar holding one entry with exactly this text.
std::string jar_with_entry(const std::string& name, const std::string& text);

// A jar holding only a fabric.mod.json with this id and version, and `extra` keys merged in.
std::string fabric_mod_jar(const std::string& id, const std::string& version, const nlohmann::json& extra = {});

}  // namespace zenvar::testing
