#pragma once

// Reading the JSON documents of the game (version files, asset indexes): members that may be
// absent or of another type, and the message for a text that must be there.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/error.h"

namespace zenvar {

// The member `key` of an object; none for other values and missing keys.
const nlohmann::json* member(const nlohmann::json& value, std::string_view key);
// The member at the end of a path of keys ({"downloads", "client"}); none when any is missing.
const nlohmann::json* member_at(const nlohmann::json& value, std::initializer_list<std::string_view> keys);
// The member `key` when it is a text. A missing holder (null) has no members.
const std::string* text_member(const nlohmann::json* value, std::string_view key);
inline const std::string* text_member(const nlohmann::json& value, std::string_view key) { return text_member(&value, key); }
// The member `size` (a file's length in bytes, as version files, asset indexes and the loaders'
// profiles give it) when it is a whole number from 0 on; none for anything else.
std::optional<std::uint64_t> size_member(const nlohmann::json* value);
inline std::optional<std::uint64_t> size_member(const nlohmann::json& value) { return size_member(&value); }
// The text member `key`, or "Minecraft tanımında <key> eksik".
Result<std::string> required_text(const nlohmann::json* value, std::string_view key);
inline Result<std::string> required_text(const nlohmann::json& value, std::string_view key) {
  return required_text(&value, key);
}
Error missing_field(std::string_view key);

}  // namespace zenvar
