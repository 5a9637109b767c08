/*
 * Text helpers over UTF-8 bytes, in two kinds. Those that need whole characters mostly walk the
 * text through for_each_code_point, which decodes with ICU, while the ASCII rules look at single
 * bytes. Functions that return a string_view hand out slices of the caller's buffer, which must
 * outlive them. Nothing is shared between calls.
 */
#include "foundation/text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace zenvar {
namespace {

// Calls visit(code_point, start, end) for each character; ill-formed bytes give a negative value.
template <class Visit>
void for_each_code_point(std::string_view text, Visit visit) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t offset = 0;
  while (offset < length) {
    const std::int32_t start = offset;
    UChar32 c;
    // U8_NEXT moves `offset` past at least one byte even when the sequence is ill-formed, so the
    // loop ends on any input.
    U8_NEXT(bytes, offset, length, c);
    if (!visit(c, static_cast<std::size_t>(start), static_cast<std::size_t>(offset))) return;
  }
}

}  // namespace

std::string_view trim_unicode_whitespace(std::string_view text) {
  // `begin` at text.size() means that no character has been kept yet. For " ab " the walk sets
  // begin to 1 and moves end to 3, which gives "ab". Text of white space alone leaves begin above
  // end. An ill-formed byte counts as something to keep.
  std::size_t begin = text.size();
  std::size_t end = 0;
  for_each_code_point(text, [&](UChar32 c, std::size_t start, std::size_t stop) {
    if (c >= 0 && u_isUWhiteSpace(c)) return true;
    if (begin == text.size()) begin = start;
    end = stop;
    return true;
  });
  if (begin >= end) return text.substr(0, 0);
  return text.substr(begin, end - begin);
}

std::size_t count_scalar_values(std::string_view text) {
  std::size_t count = 0;
  for_each_code_point(text, [&](UChar32, std::size_t, std::size_t) {
    ++count;
    return true;
  });
  return count;
}

std::string_view first_characters(std::string_view text, std::size_t count) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes fail the first test and so leave the counter alone. With a count of 2,
    // "aéb" is cut at byte 3, where the third character starts, and gives "aé". A count of 0 cuts
    // at the first character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == count) return text.substr(0, i);
  }
  return text;
}

bool is_valid_utf8(std::string_view text) {
  bool valid = true;
  for_each_code_point(text, [&](UChar32 c, std::size_t, std::size_t) {
    // The walk stops at the first ill-formed sequence; empty text is valid.
    valid = c >= 0;
    return valid;
  });
  return valid;
}

std::string unicode_lower(std::string_view text) {
  // The root locale keeps "I" turning into "i" on a Turkish system too, where the local rule would
  // give a dotless "ı".
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  std::string out;
  unicode.toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

bool has_control_character(std::string_view text) {
  bool found = false;
  for_each_code_point(text, [&](UChar32 c, std::size_t, std::size_t) {
    // Without the `c >= 0` test the negative value of an ill-formed byte would count as a control
    // character.
    found = (c >= 0 && c < 0x20) || (c >= 0x7F && c <= 0x9F);
    return !found;
  });
  return found;
}

bool is_ascii_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string_view first_word(std::string_view text) {
  // Trimming first means that the next white space ends the word; with a leading blank left in,
  // the result would be empty.
  const std::string_view trimmed = trim_unicode_whitespace(text);
  std::size_t end = trimmed.size();
  for_each_code_point(trimmed, [&](UChar32 c, std::size_t start, std::size_t) {
    if (c < 0 || !u_isUWhiteSpace(c)) return true;
    end = start;
    return false;
  });
  return trimmed.substr(0, end);
}

std::vector<std::string_view> split_text(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  // The loop has no condition because the piece after the last separator returns from inside it.
  // So empty text gives one empty piece, and "a:" split at ":" gives "a" and "".
  for (std::size_t start = 0;;) {
    const std::size_t found = text.find(separator, start);
    pieces.push_back(text.substr(start, found == std::string_view::npos ? std::string_view::npos : found - start));
    if (found == std::string_view::npos) return pieces;
    start = found + 1;
  }
}

bool is_sha1_hex(std::string_view text) {
  return text.size() == 40 && std::ranges::all_of(text, is_ascii_hex_digit);
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  // Comparing the sizes first avoids two copies when the texts cannot match.
  return a.size() == b.size() && ascii_lower(a) == ascii_lower(b);
}

bool is_loader_id(std::string_view text) {
  if (text.empty() || text.size() > 100 || text == "." || text == "..") return false;
  for (char c : text) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                         c == '-' || c == '.' || c == '_';
    if (!allowed) return false;
  }
  return true;
}

std::string decode_lossy(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t length = bytes.size();
  std::string text;
  // Only a starting size: one ill-formed byte grows to the three bytes of U+FFFD.
  text.reserve(length);
  for (std::size_t offset = 0; offset < length;) {
    const std::size_t start = offset;
    UChar32 c;
    U8_NEXT(data, offset, length, c);
    if (c < 0) {
      text.append(std::string_view("\xEF\xBF\xBD"));  // U+FFFD
    } else {
      text.append(bytes.substr(start, offset - start));
    }
  }
  return text;
}

}  // namespace zenvar
