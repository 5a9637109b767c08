/*
 * Reads and writes the basic values that records are made of. A typed reader takes one token,
 * checks its kind and then, where needed, its range or content, and assigns the output only after
 * that; a wrong kind ends in type_error, a right kind with an unusable value in value_error.
 * Generic JSON is the exception: it takes whatever comes and recurses through nested containers.
 * The writers wrap a value in an ordered JSON value without checking it.
 */
#include "records/json/codec.h"

#include <limits>

namespace zenvar::json {
namespace {

// An unsigned integer of a given width: a JSON number without fraction, exponent or minus sign.
template <class U>
ReadStatus read_unsigned(Reader& reader, U& out, std::string_view width_name) {
  const Token& token = reader.take();
  switch (token.kind) {
    case Token::Kind::Unsigned:
      // Compared before the cast, which would otherwise wrap: for u8, 255 passes, while 300 would
      // become 44 and is refused instead.
      if (token.unsigned_value > std::numeric_limits<U>::max()) return reader.value_error(token, width_name);
      out = static_cast<U>(token.unsigned_value);
      return {};
    // Still an integer, so the value is at fault and not the type; 1.5 goes to the default branch
    // as a type error.
    case Token::Kind::Negative:
      return reader.value_error(token, width_name);
    default:
      return reader.type_error(token, width_name);
  }
}

// Builds the value recursively. Each call also takes its container's closing token, so the
// caller's loop resumes at the next key, element or end.
nlohmann::json read_any(Reader& reader) {
  const Token& token = reader.take();
  switch (token.kind) {
    case Token::Kind::BeginObject: {
      nlohmann::json object = nlohmann::json::object();
      while (reader.peek().kind != Token::Kind::EndObject) {
        // The reference stays valid during the nested read, since the reader only moves an index
        // over tokens it does not own.
        const std::string& key = reader.take().text;
        object[key] = read_any(reader);
      }
      reader.take();
      return object;
    }
    case Token::Kind::BeginArray: {
      nlohmann::json array = nlohmann::json::array();
      while (reader.peek().kind != Token::Kind::EndArray) array.push_back(read_any(reader));
      reader.take();
      return array;
    }
    case Token::Kind::String:
      return token.text;
    case Token::Kind::Boolean:
      return token.boolean;
    case Token::Kind::Unsigned:
      return token.unsigned_value;
    case Token::Kind::Negative:
      return token.negative_value;
    case Token::Kind::Float:
      return token.float_value;
    default:
      return nullptr;
  }
}

}  // namespace

ReadStatus read_json(Reader& reader, std::string& out) {
  const Token& token = reader.take();
  if (token.kind != Token::Kind::String) return reader.type_error(token, "a string");
  out = token.text;
  return {};
}

ReadStatus read_json(Reader& reader, bool& out) {
  const Token& token = reader.take();
  if (token.kind != Token::Kind::Boolean) return reader.type_error(token, "a boolean");
  out = token.boolean;
  return {};
}

ReadStatus read_json(Reader& reader, std::uint8_t& out) { return read_unsigned(reader, out, "u8"); }
ReadStatus read_json(Reader& reader, std::uint16_t& out) { return read_unsigned(reader, out, "u16"); }
ReadStatus read_json(Reader& reader, std::uint32_t& out) { return read_unsigned(reader, out, "u32"); }
ReadStatus read_json(Reader& reader, std::uint64_t& out) { return read_unsigned(reader, out, "u64"); }

// A signed 64-bit integer: a JSON number without fraction or exponent.
ReadStatus read_json(Reader& reader, std::int64_t& out) {
  constexpr std::string_view kWidth = "i64";
  const Token& token = reader.take();
  switch (token.kind) {
    case Token::Kind::Unsigned:
      // The largest accepted value is 9223372036854775807, and one more is refused. The limit is
      // cast to unsigned so that both sides compare in the same type.
      if (token.unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return reader.value_error(token, kWidth);
      }
      out = static_cast<std::int64_t>(token.unsigned_value);
      return {};
    case Token::Kind::Negative:
      out = token.negative_value;
      return {};
    default:
      return reader.type_error(token, kWidth);
  }
}

ReadStatus read_json(Reader& reader, nlohmann::json& out) {
  out = read_any(reader);
  return {};
}

Value write_json(const std::string& value) { return Value(value); }
// A string literal would pick this overload, because pointer to bool is a standard conversion and
// std::string needs a user-defined one; text must already be a std::string when it is passed to
// write_json.
Value write_json(bool value) { return Value(value); }
Value write_json(std::uint8_t value) { return Value(static_cast<std::uint64_t>(value)); }
Value write_json(std::uint16_t value) { return Value(static_cast<std::uint64_t>(value)); }
Value write_json(std::uint32_t value) { return Value(static_cast<std::uint64_t>(value)); }
Value write_json(std::uint64_t value) { return Value(value); }
Value write_json(const nlohmann::json& value) { return Value(value); }
Value write_json(std::nullptr_t) { return Value(nullptr); }
Value write_json(const std::filesystem::path& value) { return Value(value.string()); }

}  // namespace zenvar::json

namespace zenvar {

json::ReadStatus read_json(json::Reader& reader, Uuid& out) {
  constexpr std::string_view kExpected = "a formatted UUID string";
  const json::Token& token = reader.take();
  if (token.kind != json::Token::Kind::String) return reader.type_error(token, kExpected);
  // Text that does not parse is a value error, and out keeps what it held.
  const std::optional<Uuid> parsed = Uuid::parse(token.text);
  if (!parsed) return reader.value_error(token, kExpected);
  out = *parsed;
  return {};
}

json::Value write_json(const Uuid& value) { return json::Value(value.to_string()); }
json::ShapeRef describe_json(json::Describer&, json::Tag<Uuid>) { return json::string_shape("uuid"); }

}  // namespace zenvar
