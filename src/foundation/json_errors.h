#pragma once

// What the launcher says when a JSON text does not parse. The parser's own descriptions are
// English and quote the bytes it last read, which in a service's answer are a stranger's words;
// these texts are ours and name only the kind of fault and where it stands.

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zenvar {

// The line (from 1) and column (bytes from the line's start) of a byte offset into a text.
struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 0;
};
TextPosition text_position(std::string_view text, std::size_t offset);

// "JSON metni yarıda kesilmiş", "JSON sayısı sınırların dışında" or "JSON söz dizimi hatası" for
// a fault the parser reported while reading `text`, with its line and column when the fault has a
// place (`offset`, the bytes read when it was found).
std::string json_parse_error_text(const nlohmann::json::exception& error, std::string_view text, std::size_t offset);
// The same without a place: a number beyond every type, which the parser reports apart.
std::string json_parse_error_text(const nlohmann::json::exception& error);

}  // namespace zenvar
