#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zenvar {

// A 128-bit UUID. Read from its four standard text forms, always written as 36-character
// lower-case hyphenated text.
class Uuid {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  constexpr Uuid() = default;
  constexpr explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

  // Accepts, with hexadecimal digits in either case: 32 digits; the 8-4-4-4-12 hyphenated
  // form; that form in braces; and that form after a "urn:uuid:" prefix in any letter case.
  static std::optional<Uuid> parse(std::string_view text);
  // A random version-4 UUID drawn from the system's cryptographic random source.
  static Uuid random_v4();

  const Bytes& bytes() const { return bytes_; }
  std::string to_string() const;  // 36-character lower-case hyphenated
  std::string to_simple() const;  // 32 lower-case hexadecimal digits

  friend auto operator<=>(const Uuid&, const Uuid&) = default;

 private:
  Bytes bytes_{};
};

// Whether the text is a UUID exactly as to_string() writes it: the form of the names the
// launcher gives its temporary files and folders.
bool is_written_uuid(std::string_view text);

}  // namespace zenvar
