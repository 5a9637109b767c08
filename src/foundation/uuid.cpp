/*
 * Turns text into 16-byte UUID values and back, and draws random ones. The length of the text
 * picks its form, wrapping such as braces or a prefix is stripped, and what remains is reduced to
 * 32 hexadecimal digits that become the bytes. Writing goes the other way: the plain digits are
 * made first and the hyphens put between them. Text that fits no form gives an empty optional,
 * while a failing random source ends the process.
 */
#include "foundation/uuid.h"

#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>

namespace zenvar {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Needs at least 32 characters, since it indexes without checking the length; both callers make
// sure of that. Each pair gives one byte, high digit first: "4f" is 4 * 16 + 15 = 79.
std::optional<Uuid> parse_digits(std::string_view digits) {
  Uuid::Bytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int high = hex_value(digits[2 * i]);
    const int low = hex_value(digits[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return Uuid(bytes);
}

std::optional<Uuid> parse_hyphenated(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  std::string digits;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    // Refuses both a missing hyphen and one in the wrong place, so exactly 36 - 4 = 32 characters
    // are left for parse_digits.
    if (hyphen_place != (text[i] == '-')) return std::nullopt;
    if (!hyphen_place) digits.push_back(text[i]);
  }
  return parse_digits(digits);
}

// Only the text is folded to lower case, so the prefix must be given in lower case.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

constexpr char kHexDigits[] = "0123456789abcdef";

}  // namespace

std::optional<Uuid> Uuid::parse(std::string_view text) {
  switch (text.size()) {
    case 32:
      return parse_digits(text);
    case 36:
      return parse_hyphenated(text);
    case 38:
      if (text.front() != '{' || text.back() != '}') return std::nullopt;
      return parse_hyphenated(text.substr(1, 36));
    case 45:
      if (!starts_with_ignoring_case(text, "urn:uuid:")) return std::nullopt;
      return parse_hyphenated(text.substr(9));
    default:
      return std::nullopt;
  }
}

Uuid Uuid::random_v4() {
  Bytes bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    // Without the system's random source no identifier or file name can be drawn safely;
    // carrying on with predictable values would be worse than stopping.
    std::fputs("ZenvarLauncher: the system's random source is unavailable\n", stderr);
    std::abort();
  }
  // The high half of byte 6 holds the version: 0xAB becomes 0x4B.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  // The top two bits of byte 8 hold the variant: 0xFF becomes 0xBF, so its first digit is 8, 9, a
  // or b.
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  return Uuid(bytes);
}

std::string Uuid::to_simple() const {
  std::string out;
  out.reserve(32);
  for (std::uint8_t byte : bytes_) {
    out.push_back(kHexDigits[byte >> 4]);
    out.push_back(kHexDigits[byte & 0x0F]);
  }
  return out;
}

std::string Uuid::to_string() const {
  const std::string simple = to_simple();
  return simple.substr(0, 8) + '-' + simple.substr(8, 4) + '-' + simple.substr(12, 4) + '-' +
         simple.substr(16, 4) + '-' + simple.substr(20);
}

bool is_written_uuid(std::string_view text) {
  const std::optional<Uuid> parsed = text.size() == 36 ? Uuid::parse(text) : std::nullopt;
  // Parsing also accepts capitals; comparing with the rewritten text rejects them.
  return parsed && parsed->to_string() == text;
}

}  // namespace zenvar
