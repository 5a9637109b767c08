#pragma once

// Whole-document entry points of the record kit: a record from a text or from a parsed value,
// and a record's text in the compact or the pretty form.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "records/json/codec.h"
#include "records/json/tokenize.h"

namespace zenvar::json {

// Never fails: a text that is not valid UTF-8 is written with U+FFFD in place of its bad bytes.
std::string dump(const Value& value, Form form);
// Fails with the JSON writer's error when a text is not valid UTF-8.
Result<std::string> dump_checked(const Value& value, Form form);
// The same value with every object's keys in alphabetical order.
nlohmann::json to_generic(const Value& value);

// Reads a whole text as one T; only white space may follow it.
template <class T>
Result<T> read_text(std::string_view text) {
  auto tokens = tokenize_text(text);
  if (!tokens) return std::unexpected(Error(std::move(tokens.error())));
  Reader reader(*tokens, Source::Text, text);
  T value{};
  if (auto status = read_json(reader, value); !status) return std::unexpected(Error(std::move(status.error())));
  return value;
}

// Reads a T from a value that was parsed before.
template <class T>
Result<T> read_value(const nlohmann::json& value) {
  const Tokens tokens = tokenize_value(value);
  Reader reader(tokens, Source::Value);
  T result{};
  if (auto status = read_json(reader, result); !status) return std::unexpected(Error(std::move(status.error())));
  return result;
}

// Parses a whole text into a generic value by the same strict rules; a key repeated in one
// object keeps its last value. This is how command arguments become a parsed value.
inline Result<nlohmann::json> parse_value(std::string_view text) { return read_text<nlohmann::json>(text); }

template <class T>
std::string write_text(const T& value, Form form = Form::Compact) {
  return dump(write_json(value), form);
}

}  // namespace zenvar::json
