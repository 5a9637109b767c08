#pragma once

// The generic JSON documents of the loaders (version documents, profiles, install profiles):
// their compact text, and reading them from files; the text answers of the loader services.

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/error.h"

namespace zenvar {

// No white space at all; members in the value's (ascending key) order. A text that is not valid
// UTF-8 is written with U+FFFD in place of its bad bytes.
std::string compact_json(const nlohmann::json& value);

// The bytes of a service's text answer, or "Yanıt geçerli UTF-8 değil." when they are not UTF-8.
Result<std::string> checked_utf8(std::string bytes);

// A whole file parsed by the strict rules of the record kit (depth limit, no duplicate keys).
Result<nlohmann::json> read_json_file(const std::filesystem::path& path);

}  // namespace zenvar
