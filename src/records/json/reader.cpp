/*
 * Moves over a value's tokens and words the reading errors. The error methods meet in fail_at,
 * which adds the place for text sources and returns an unexpected string that callers can pass
 * straight on; they leave the cursor where it is. The free functions shorten and quote pieces of
 * input for those messages.
 */
#include "records/json/reader.h"

#include <fmt/format.h>

#include "foundation/text.h"
#include "records/json/tokenize.h"

namespace zenvar::json {
namespace {

std::string format_float(double value) {
  std::string text = fmt::format("{}", value);
  // A whole number such as 5 prints without a point and becomes 5.0, so that it does not look like
  // an integer; 1e+30, inf and nan already hold one of these characters.
  if (text.find_first_of(".eEni") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

void Reader::skip_value() {
  // For [1,[2]] the depth runs 1, 1, 2, 2, 1, 0, and a scalar stops after one token. The cursor
  // must be on the value's first token: at a closing one the unsigned depth would wrap.
  std::size_t depth = 0;
  do {
    switch (take().kind) {
      case Token::Kind::BeginObject:
      case Token::Kind::BeginArray:
        ++depth;
        break;
      case Token::Kind::EndObject:
      case Token::Kind::EndArray:
        --depth;
        break;
      default:
        break;
    }
  } while (depth > 0);
}

std::unexpected<std::string> Reader::fail_at(const Token& token, std::string message) const {
  if (source_ == Source::Text) message += describe_position(text_, token.end);
  return std::unexpected(std::move(message));
}

std::unexpected<std::string> Reader::fail(std::string message) const {
  // The index is one past the last token taken; before any take, the first token gives the place.
  return fail_at(tokens_[index_ == 0 ? 0 : index_ - 1], std::move(message));
}

std::unexpected<std::string> Reader::type_error(const Token& found, std::string_view expected) const {
  return fail_at(found, fmt::format("invalid type: {}, expected {}", describe_unexpected(found), expected));
}

std::unexpected<std::string> Reader::value_error(const Token& found, std::string_view expected) const {
  return fail_at(found, fmt::format("invalid value: {}, expected {}", describe_unexpected(found), expected));
}

std::string shown_text(std::string_view text) {
  const std::string_view shown = first_characters(text, kShownTextCharacters);
  return shown.size() == text.size() ? std::string(text) : fmt::format("{}…", shown);
}

std::string describe_unexpected(const Token& token) {
  switch (token.kind) {
    case Token::Kind::Null:
      return "null";
    case Token::Kind::Boolean:
      return fmt::format("boolean `{}`", token.boolean);
    case Token::Kind::Unsigned:
      return fmt::format("integer `{}`", token.unsigned_value);
    case Token::Kind::Negative:
      return fmt::format("integer `{}`", token.negative_value);
    case Token::Kind::Float:
      return fmt::format("floating point `{}`", format_float(token.float_value));
    case Token::Kind::String:
    case Token::Kind::Key:
      return fmt::format("string \"{}\"", shown_text(token.text));
    case Token::Kind::BeginArray:
      return "sequence";
    default:
      return "map";
  }
}

std::string expected_one_of(std::span<const std::string_view> names) {
  if (names.size() == 1) return fmt::format("`{}`", names[0]);
  if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += fmt::format("`{}`", names[i]);
  }
  return out;
}

}  // namespace zenvar::json
