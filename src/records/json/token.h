#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zenvar::json {

// One token of a JSON value, as the strict reader walks it. Objects and arrays are flattened
// into begin/end tokens; the begin token knows how many members or elements it holds.
struct Token {
  enum class Kind : std::uint8_t {
    BeginObject,
    EndObject,
    BeginArray,
    EndArray,
    Key,
    String,
    Boolean,
    Null,
    Unsigned,  // a whole number without minus sign, fraction or exponent
    Negative,  // a negative whole number
    Float,     // a fraction, an exponent, "-0", or a whole number beyond 64 bits
  };

  Kind kind = Kind::Null;
  bool boolean = false;
  std::uint64_t unsigned_value = 0;
  std::int64_t negative_value = 0;
  double float_value = 0;
  std::size_t count = 0;  // BeginObject: members; BeginArray: elements
  std::string text;       // Key, String
  std::size_t end = 0;    // byte offset just after the token in the source text
};

using Tokens = std::vector<Token>;

}  // namespace zenvar::json
