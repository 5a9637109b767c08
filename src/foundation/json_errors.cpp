/*
 * Turns a JSON parser exception into a fixed Turkish sentence, with or without the place of the
 * fault. Both overloads first sort the exception into one of three kinds; the longer one also
 * converts the byte offset to a line and column. Nothing of the parsed text enters the result.
 */
#include "foundation/json_errors.h"

#include <algorithm>

#include <fmt/format.h>

namespace zenvar {
namespace {

enum class JsonFault { CutShort, NumberOutOfRange, Syntax };

// nlohmann numbers its faults: 406 is a number too large for any type; a text that ends inside a
// value says so in its description.
JsonFault fault_of(const nlohmann::json::exception& error) {
  if (error.id == 406) return JsonFault::NumberOutOfRange;
  const std::string_view what = error.what();
  const std::size_t cut = what.find("unexpected end of input");
  // The parser reports "; expected end of input" when something follows a complete value. Its
  // description also quotes what it last read, so the first phrase alone could come from the text
  // itself.
  if (cut != std::string_view::npos && what.find("; expected end of input") == std::string_view::npos) {
    return JsonFault::CutShort;
  }
  return JsonFault::Syntax;
}

}  // namespace

TextPosition text_position(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  TextPosition position;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++position.line;
      line_start = i + 1;
    }
  }
  position.column = offset - line_start;
  return position;
}

std::string json_parse_error_text(const nlohmann::json::exception& error, std::string_view text, std::size_t offset) {
  const TextPosition at = text_position(text, offset);
  switch (fault_of(error)) {
    case JsonFault::CutShort:
      return fmt::format("JSON metni yarıda kesilmiş (satır {}, sütun {})", at.line, at.column);
    case JsonFault::NumberOutOfRange:
      return fmt::format("JSON sayısı sınırların dışında (satır {}, sütun {})", at.line, at.column);
    case JsonFault::Syntax:
      break;
  }
  return fmt::format("JSON söz dizimi hatası (satır {}, sütun {})", at.line, at.column);
}

std::string json_parse_error_text(const nlohmann::json::exception& error) {
  switch (fault_of(error)) {
    case JsonFault::CutShort:
      return "JSON metni yarıda kesilmiş";
    case JsonFault::NumberOutOfRange:
      return "JSON sayısı sınırların dışında";
    case JsonFault::Syntax:
      break;
  }
  return "JSON söz dizimi hatası";
}

}  // namespace zenvar
