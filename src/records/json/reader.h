#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "records/json/codec_fwd.h"
#include "records/json/token.h"

namespace zenvar::json {

// Where the tokens came from: a whole text (errors name their place in it) or a value that was
// parsed before (errors carry no place; objects hand out their keys in order).
enum class Source { Text, Value };

// A cursor over the tokens of one JSON value, with the reader's error texts.
class Reader {
 public:
  Reader(std::span<const Token> tokens, Source source, std::string_view text = {})
      : tokens_(tokens), source_(source), text_(text) {}

  Source source() const { return source_; }
  const Token& peek() const { return tokens_[index_]; }
  const Token& take() { return tokens_[index_++]; }
  std::size_t index() const { return index_; }
  // A reader over the same tokens that starts at an earlier index.
  Reader at(std::size_t index) const {
    Reader other = *this;
    other.index_ = index;
    return other;
  }
  // Passes over one whole value, whatever it holds.
  void skip_value();

  // An error at the place of the given token (its end), or of the last token taken.
  std::unexpected<std::string> fail_at(const Token& token, std::string message) const;
  std::unexpected<std::string> fail(std::string message) const;

  // "invalid type: <what the token is>, expected <expected>", at the token.
  std::unexpected<std::string> type_error(const Token& found, std::string_view expected) const;
  // "invalid value: <what the token is>, expected <expected>", at the token.
  std::unexpected<std::string> value_error(const Token& found, std::string_view expected) const;

 private:
  std::span<const Token> tokens_;
  Source source_;
  std::string_view text_;
  std::size_t index_ = 0;
};

// How the reader names a value it did not expect: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"abc\"", "sequence" or "map". A text is shown by its first
// kShownTextCharacters characters, "…" marking the cut: a wrong value may be megabytes long.
std::string describe_unexpected(const Token& token);

// How a message repeats a text read from the input (a string value, a key, a variant's name).
inline constexpr std::size_t kShownTextCharacters = 100;
std::string shown_text(std::string_view text);

// "`a`", "`a` or `b`", or "one of `a`, `b`, `c`" after "expected ".
std::string expected_one_of(std::span<const std::string_view> names);

}  // namespace zenvar::json
