#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "records/json/token.h"

namespace zenvar::json {

// More levels of nested objects and arrays than this fail with "recursion limit exceeded".
inline constexpr std::size_t kMaxDepth = 127;

// A whole text as one JSON value: white space may stand before and after it; a byte-order
// mark, a second value or any other trailing character fails. The error carries the place.
std::expected<Tokens, std::string> tokenize_text(std::string_view text);

// A value that was already parsed: its objects hand out their members in key order.
Tokens tokenize_value(const nlohmann::json& value);

// " at line L column C" for a byte offset into a text.
std::string describe_position(std::string_view text, std::size_t offset);

}  // namespace zenvar::json
