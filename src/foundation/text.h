#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zenvar {

// The text without the Unicode white space (the White_Space property) at both ends.
std::string_view trim_unicode_whitespace(std::string_view text);

// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

// The first run of characters without white space (the White_Space property); empty when there
// is none.
std::string_view first_word(std::string_view text);

// The pieces between the separators, empty ones included ("a::b" → "a", "", "b").
std::vector<std::string_view> split_text(std::string_view text, char separator);

// The bytes as UTF-8 text, each ill-formed sequence (its longest valid beginning, or one byte)
// replaced by U+FFFD: how a name found on the disk, or a line a program printed, is shown.
std::string decode_lossy(std::string_view bytes);

// Number of Unicode scalar values in UTF-8 text (an ill-formed byte counts as one).
std::size_t count_scalar_values(std::string_view text);

// The first `count` characters of UTF-8 text, never cutting a character's sequence: a character
// starts at every byte that does not continue a sequence (10xxxxxx). How a refusal repeats a
// text that came from outside, which may be megabytes long.
std::string_view first_characters(std::string_view text, std::size_t count);

// The Unicode lower-case form of UTF-8 text, the same in every locale (an ill-formed sequence
// becomes U+FFFD).
std::string unicode_lower(std::string_view text);

// True when the text holds a character below U+0020 or from U+007F to U+009F.
bool has_control_character(std::string_view text);

// 0-9, a-f or A-F.
bool is_ascii_hex_digit(char c);
// Exactly 40 such digits: the hexadecimal form of a SHA-1, in either case.
bool is_sha1_hex(std::string_view text);

// ASCII letters turned to lower case; every other byte unchanged.
std::string ascii_lower(std::string_view text);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// The loader-id rule: 1 to 100 bytes, each an ASCII letter, digit, "+", "-", "." or "_", and the
// whole neither "." nor "..". Texts that pass are single plain names, safe as parts of a path.
bool is_loader_id(std::string_view text);

}  // namespace zenvar
