#pragma once

// Text helpers of the community features: character-counted cuts and white-space checks.

#include <cstddef>
#include <string>
#include <string_view>

namespace zenvar {

// The first `count` Unicode scalar values of UTF-8 text (an ill-formed byte counts as one).
std::string_view first_scalar_values(std::string_view text, std::size_t count);

// True when the text holds a character with the Unicode White_Space property.
bool has_unicode_whitespace(std::string_view text);

}  // namespace zenvar
