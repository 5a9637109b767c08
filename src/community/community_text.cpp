/*
 * Walks UTF-8 text one character at a time with ICU's U8_NEXT, either to cut a prefix or to look
 * for white space.
 */
#include "community/community_text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace zenvar {

std::string_view first_scalar_values(std::string_view text, std::size_t count) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t offset = 0;
  for (std::size_t taken = 0; taken < count && offset < length; ++taken) {
    UChar32 c;
    U8_NEXT(bytes, offset, length, c);
  }
  return text.substr(0, static_cast<std::size_t>(offset));
}

bool has_unicode_whitespace(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t offset = 0;
  while (offset < length) {
    UChar32 c;
    U8_NEXT(bytes, offset, length, c);
    // ICU reports an ill-formed sequence as a negative c, which is skipped here, so broken bytes
    // neither count as white space nor stop the search.
    if (c >= 0 && u_isUWhiteSpace(c)) return true;
  }
  return false;
}

}  // namespace zenvar
