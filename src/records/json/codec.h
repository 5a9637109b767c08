#pragma once

// Reading and writing of the value types that records are built from. Every reader consumes
// exactly one JSON value from the Reader or fails with the reader's error text; every writer
// gives the value's JSON form. Records and enumerations add their own overloads (record.h).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/uuid.h"
#include "records/json/codec_fwd.h"
#include "records/json/reader.h"
#include "records/json/shape.h"

namespace zenvar::json {

ReadStatus read_json(Reader& reader, std::string& out);
ReadStatus read_json(Reader& reader, bool& out);
ReadStatus read_json(Reader& reader, std::uint8_t& out);
ReadStatus read_json(Reader& reader, std::uint16_t& out);
ReadStatus read_json(Reader& reader, std::uint32_t& out);
ReadStatus read_json(Reader& reader, std::uint64_t& out);
ReadStatus read_json(Reader& reader, std::int64_t& out);
ReadStatus read_json(Reader& reader, nlohmann::json& out);  // any JSON value

Value write_json(const std::string& value);
Value write_json(bool value);
Value write_json(std::uint8_t value);
Value write_json(std::uint16_t value);
Value write_json(std::uint32_t value);
Value write_json(std::uint64_t value);
Value write_json(const nlohmann::json& value);
Value write_json(std::nullptr_t);
// A path is written as its bytes; dump_checked refuses one that is not valid UTF-8.
Value write_json(const std::filesystem::path& value);

template <class T>
ReadStatus read_json(Reader& reader, std::optional<T>& out);
template <class T>
ReadStatus read_json(Reader& reader, std::vector<T>& out);
template <class V>
ReadStatus read_json(Reader& reader, std::map<std::string, V>& out);

template <class T>
Value write_json(const std::optional<T>& value);
template <class T>
Value write_json(const std::vector<T>& value);
template <class V>
Value write_json(const std::map<std::string, V>& value);

// An optional value is empty when it is null.
template <class T>
ReadStatus read_json(Reader& reader, std::optional<T>& out) {
  if (reader.peek().kind == Token::Kind::Null) {
    reader.take();
    out.reset();
    return {};
  }
  T value{};
  if (auto status = read_json(reader, value); !status) return status;
  out = std::move(value);
  return {};
}

template <class T>
ReadStatus read_json(Reader& reader, std::vector<T>& out) {
  const Token& open = reader.peek();
  if (open.kind != Token::Kind::BeginArray) return reader.type_error(open, "a sequence");
  reader.take();
  std::vector<T> values;
  values.reserve(open.count);
  while (reader.peek().kind != Token::Kind::EndArray) {
    T value{};
    if (auto status = read_json(reader, value); !status) return status;
    values.push_back(std::move(value));
  }
  reader.take();
  out = std::move(values);
  return {};
}

// A key given twice keeps its later value.
template <class V>
ReadStatus read_json(Reader& reader, std::map<std::string, V>& out) {
  const Token& open = reader.peek();
  if (open.kind != Token::Kind::BeginObject) return reader.type_error(open, "a map");
  reader.take();
  std::map<std::string, V> values;
  while (reader.peek().kind != Token::Kind::EndObject) {
    std::string key = reader.take().text;
    V value{};
    if (auto status = read_json(reader, value); !status) return status;
    values.insert_or_assign(std::move(key), std::move(value));
  }
  reader.take();
  out = std::move(values);
  return {};
}

template <class T>
Value write_json(const std::optional<T>& value) {
  if (!value) return Value(nullptr);
  return write_json(*value);
}

template <class T>
Value write_json(const std::vector<T>& values) {
  Value array = Value::array();
  for (const T& value : values) array.push_back(write_json(value));
  return array;
}

template <class V>
Value write_json(const std::map<std::string, V>& values) {
  Value object = Value::object();
  auto& members = object.get_ref<Value::object_t&>();
  // Map keys are unique; appending directly keeps writing linear in the number of entries.
  for (const auto& [key, value] : values) members.Container::emplace_back(key, write_json(value));
  return object;
}

}  // namespace zenvar::json

namespace zenvar {

// A UUID in any of its four text forms; written as 36-character lower-case hyphenated text.
json::ReadStatus read_json(json::Reader& reader, Uuid& out);
json::Value write_json(const Uuid& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Uuid>);

}  // namespace zenvar
