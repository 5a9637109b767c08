#pragma once

// The declarative record tables. A record is described once, by RecordTraits<R>: its name in
// error texts, its keys in written order with what an absent key means, and whether unknown
// keys are refused; read_record and write_record walk that table. Enumerations are described
// by EnumTraits<E>: their accepted names in listed order.

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "records/json/codec.h"
#include "records/json/shape.h"

namespace zenvar::json {

// What reading does when a key is absent.
enum class Absent : std::uint8_t {
  Required,  // the read fails, in the object and in the array form
  Optional,  // the object form leaves the value empty; the array form needs the position
  Default,   // both forms take the value of a default-made record
};

enum class UnknownKeys : std::uint8_t { Skip, Refuse };

template <class R, class M>
struct Field {
  std::string_view key;
  M R::*member;
  Absent absent = Absent::Required;
  bool null_as_default = false;  // reading: a JSON null takes the default as well
  bool omit_when_empty = false;  // writing: an empty optional leaves the key out
  bool deferred = false;         // reading: read after every other key of the object

  constexpr Field nullable() const {
    Field copy = *this;
    copy.null_as_default = true;
    return copy;
  }
  constexpr Field omitted_when_empty() const {
    Field copy = *this;
    copy.omit_when_empty = true;
    return copy;
  }
  constexpr Field read_last() const {
    Field copy = *this;
    copy.deferred = true;
    return copy;
  }
};

template <class R, class M>
constexpr Field<R, M> field(std::string_view key, M R::*member, Absent absent = Absent::Required) {
  return Field<R, M>{key, member, absent};
}

// Defaults of a record table; a RecordTraits specialisation derives from it and names
// `name` and `fields`, and overrides these where the record differs. `name` is the one that the
// reader's errors give; a table may add `type_name`, the name its description goes by, where two
// records share one `name`.
struct RecordOptions {
  static constexpr UnknownKeys unknown_keys = UnknownKeys::Skip;
  static constexpr bool array_form = true;   // a JSON array of the values in table order
  static constexpr bool sorted_keys = false;  // written with its keys in alphabetical order
};

template <class R>
struct RecordTraits;

template <class E>
struct EnumName {
  std::string_view name;
  E value;
  bool alias = false;  // accepted when read, never written
};

template <class E>
struct EnumTraits;

namespace detail {

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class R>
constexpr std::size_t field_count = std::tuple_size_v<std::remove_cvref_t<decltype(RecordTraits<R>::fields)>>;

template <class R>
std::vector<std::string_view> field_keys() {
  std::vector<std::string_view> keys;
  std::apply([&](const auto&... f) { (keys.push_back(f.key), ...); }, RecordTraits<R>::fields);
  return keys;
}

template <class R>
std::size_t field_index(std::string_view key) {
  std::size_t index = 0;
  std::size_t found = field_count<R>;
  std::apply([&](const auto&... f) { ((f.key == key ? (found = index, true) : (++index, false)) || ...); },
             RecordTraits<R>::fields);
  return found;
}

template <class R>
std::string struct_name() {
  return "struct " + std::string(RecordTraits<R>::name);
}

template <class R>
std::string struct_with_elements() {
  constexpr std::size_t count = field_count<R>;
  return struct_name<R>() + " with " + std::to_string(count) + (count == 1 ? " element" : " elements");
}

template <class R, class M>
ReadStatus read_field(const Field<R, M>& f, Reader& reader, R& record) {
  if (f.null_as_default && reader.peek().kind == Token::Kind::Null) {
    reader.take();
    record.*(f.member) = R{}.*(f.member);
    return {};
  }
  return read_json(reader, record.*(f.member));
}

template <class R, std::size_t... I>
ReadStatus read_field_at(std::size_t index, Reader& reader, R& record, std::index_sequence<I...>) {
  ReadStatus result;
  ((index == I ? (result = read_field(std::get<I>(RecordTraits<R>::fields), reader, record), true) : false) || ...);
  return result;
}

template <class R, std::size_t... I>
bool is_deferred(std::size_t index, std::index_sequence<I...>) {
  return ((index == I && std::get<I>(RecordTraits<R>::fields).deferred) || ...);
}

template <class R>
ReadStatus read_object(Reader& reader, R& out) {
  using Traits = RecordTraits<R>;
  constexpr auto indices = std::make_index_sequence<field_count<R>>{};
  R record{};
  std::array<bool, field_count<R>> seen{};
  std::vector<std::pair<std::size_t, std::size_t>> deferred;  // field, token index of its value
  reader.take();
  while (reader.peek().kind != Token::Kind::EndObject) {
    const Token& key = reader.take();
    const std::size_t index = field_index<R>(key.text);
    if (index == field_count<R>) {
      if constexpr (Traits::unknown_keys == UnknownKeys::Refuse) {
        const std::vector<std::string_view> keys = field_keys<R>();
        return reader.fail_at(key, "unknown field `" + shown_text(key.text) + "`, expected " + expected_one_of(keys));
      }
      reader.skip_value();
      continue;
    }
    if (seen[index]) return reader.fail_at(key, "duplicate field `" + shown_text(key.text) + "`");
    seen[index] = true;
    if (is_deferred<R>(index, indices)) {
      deferred.emplace_back(index, reader.index());
      reader.skip_value();
      continue;
    }
    if (auto status = read_field_at(index, reader, record, indices); !status) return status;
  }
  reader.take();
  for (const auto& [index, at] : deferred) {
    Reader value_reader = reader.at(at);
    if (auto status = read_field_at(index, value_reader, record, indices); !status) return status;
  }
  std::size_t index = 0;
  std::string missing;
  std::apply(
      [&](const auto&... f) {
        ((!seen[index++] && f.absent == Absent::Required && missing.empty() ? (missing = f.key, true) : false) ||
         ...);
      },
      Traits::fields);
  if (!missing.empty()) return reader.fail("missing field `" + missing + "`");
  out = std::move(record);
  return {};
}

template <class R>
ReadStatus read_array(Reader& reader, R& out) {
  R record{};
  const Token& open = reader.take();
  bool ended = false;
  std::size_t position = 0;
  ReadStatus result;
  auto read_next = [&](const auto& f) {
    if (!ended && reader.peek().kind == Token::Kind::EndArray) ended = true;
    if (ended && f.absent != Absent::Default) {
      result = reader.fail_at(reader.peek(),
                              "invalid length " + std::to_string(position) + ", expected " + struct_with_elements<R>());
      return false;
    }
    ++position;
    if (!ended) result = read_field(f, reader, record);
    return result.has_value();
  };
  std::apply([&](const auto&... f) { (read_next(f) && ...); }, RecordTraits<R>::fields);
  if (!result) return result;
  if (reader.peek().kind != Token::Kind::EndArray) {
    if (reader.source() == Source::Text) return reader.fail_at(reader.peek(), "trailing characters");
    return reader.fail_at(open, "invalid length " + std::to_string(open.count) + ", expected fewer elements in array");
  }
  reader.take();
  out = std::move(record);
  return {};
}

}  // namespace detail

// Reads a record by its table: the object form, or the array form where the record has one.
template <class R>
ReadStatus read_record(Reader& reader, R& out) {
  const Token& first = reader.peek();
  if (first.kind == Token::Kind::BeginObject) return detail::read_object(reader, out);
  if (first.kind == Token::Kind::BeginArray && RecordTraits<R>::array_form) return detail::read_array(reader, out);
  return reader.type_error(first, detail::struct_name<R>());
}

// Writes every key in table order (alphabetical where the table asks for it); an empty
// optional is null unless its field leaves it out.
template <class R>
Value write_record(const R& record) {
  std::vector<std::pair<std::string_view, Value>> members;
  auto add = [&](const auto& f) {
    const auto& value = record.*(f.member);
    if constexpr (detail::is_optional<std::remove_cvref_t<decltype(value)>>::value) {
      if (f.omit_when_empty && !value) return;
    }
    members.emplace_back(f.key, write_json(value));
  };
  std::apply([&](const auto&... f) { (add(f), ...); }, RecordTraits<R>::fields);
  if constexpr (RecordTraits<R>::sorted_keys) {
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  Value object = Value::object();
  auto& target = object.get_ref<Value::object_t&>();
  for (auto& [key, value] : members) target.Container::emplace_back(std::string(key), std::move(value));
  return object;
}

// A variant's record written with a tag key in front: {"<tag_key>":"<tag>", ...its keys}.
inline Value write_tagged(std::string_view tag_key, std::string_view tag, Value record) {
  Value object = Value::object();
  auto& members = object.get_ref<Value::object_t&>();
  members.Container::emplace_back(std::string(tag_key), Value(std::string(tag)));
  for (auto& [key, value] : record.items()) members.Container::emplace_back(key, std::move(value));
  return object;
}

// Reads an enumeration value: a JSON string equal to one of its names, or an object with
// exactly one such name as key and null as value. Any other JSON value fails: in a text with
// "expected value", in a parsed value with the type error expecting "string or map".
template <class E>
ReadStatus read_enum(Reader& reader, E& out) {
  auto match = [&](const Token& name) -> std::expected<E, std::string> {
    std::vector<std::string_view> accepted;
    for (const auto& entry : EnumTraits<E>::names) {
      if (entry.name == name.text) return entry.value;
      accepted.push_back(entry.name);
    }
    return reader.fail_at(name, "unknown variant `" + shown_text(name.text) + "`, expected " + expected_one_of(accepted));
  };
  const Token& first = reader.peek();
  if (first.kind == Token::Kind::String) {
    auto value = match(reader.take());
    if (!value) return std::unexpected(std::move(value.error()));
    out = *value;
    return {};
  }
  if (first.kind == Token::Kind::BeginObject) {
    if (first.count != 1) return reader.fail_at(first, "invalid value: map, expected map with a single key");
    reader.take();
    auto value = match(reader.take());
    if (!value) return std::unexpected(std::move(value.error()));
    const Token& unit = reader.take();
    if (unit.kind != Token::Kind::Null) return reader.type_error(unit, "unit variant");
    reader.take();
    out = *value;
    return {};
  }
  if (reader.source() == Source::Text) return reader.fail_at(first, "expected value");
  return reader.type_error(first, "string or map");
}

namespace detail {

template <class R>
constexpr std::string_view type_name() {
  if constexpr (requires { RecordTraits<R>::type_name; }) {
    return RecordTraits<R>::type_name;
  } else {
    return RecordTraits<R>::name;
  }
}

// One key of a record as its direction has it: written, every key is there but an empty
// optional that its field leaves out; read, a key may be absent unless it is required, and a
// null takes the default where the field says so.
template <class R, class M>
Property describe_field(Describer& describer, const Field<R, M>& f) {
  ShapeRef shape = describe<M>(describer);
  if (describer.direction() == Direction::Write) {
    return Property{std::string(f.key), std::move(shape), !(is_optional<M>::value && f.omit_when_empty)};
  }
  if (f.null_as_default) shape = nullable(std::move(shape));
  return Property{std::string(f.key), std::move(shape), f.absent == Absent::Required};
}

}  // namespace detail

namespace detail {

template <class R>
std::vector<Property> describe_fields(Describer& describer) {
  std::vector<Property> properties;
  std::apply([&](const auto&... f) { (properties.push_back(describe_field(describer, f)), ...); },
             RecordTraits<R>::fields);
  return properties;
}

template <class R>
bool refuses_other_keys(const Describer& describer) {
  return describer.direction() == Direction::Write || RecordTraits<R>::unknown_keys == UnknownKeys::Refuse;
}

}  // namespace detail

// A record's description from its table: an object with its keys in table order. A written
// record has exactly its keys; a read one refuses other keys only where its table says so. (The
// array form that some records also accept is left out: nothing across the window uses it.)
template <class R>
ShapeRef describe_record(Describer& describer) {
  return describer.library().named(detail::type_name<R>(), describer.direction(), typeid(R), [&] {
    return object_of(detail::describe_fields<R>(describer), detail::refuses_other_keys<R>(describer));
  });
}

// The description of write_tagged's form: the tag key holding exactly `tag`, then the record's keys.
template <class R>
ShapeRef describe_tagged(Describer& describer, std::string_view tag_key, std::string_view tag) {
  std::vector<Property> properties{Property{std::string(tag_key), choice_of({std::string(tag)})}};
  for (Property& property : detail::describe_fields<R>(describer)) properties.push_back(std::move(property));
  return object_of(std::move(properties), detail::refuses_other_keys<R>(describer));
}

// An enumeration's description: its names; reading also accepts its aliases.
template <class E>
ShapeRef describe_enum(Describer& describer, std::string_view name) {
  return describer.library().named(name, describer.direction(), typeid(E), [&] {
    std::vector<std::string> choices;
    for (const auto& entry : EnumTraits<E>::names) {
      if (!entry.alias || describer.direction() == Direction::Read) choices.emplace_back(entry.name);
    }
    return choice_of(std::move(choices));
  });
}

namespace detail {

template <class R, class M>
constexpr bool is_argument_field(const Field<R, M>& f) {
  const Absent expected = is_optional<M>::value ? Absent::Optional : Absent::Required;
  return f.absent == expected && !f.null_as_default && !f.omit_when_empty && !f.deferred;
}

}  // namespace detail

// Whether a table can declare a command's arguments, which are read key by key (args.h): a key
// is optional exactly when its value is a std::optional, and the table sets no other rule.
template <class R>
constexpr bool is_argument_record() {
  return std::apply([](const auto&... f) { return (true && ... && detail::is_argument_field(f)); },
                    RecordTraits<R>::fields);
}

template <class E>
std::string_view enum_name(E value) {
  for (const auto& entry : EnumTraits<E>::names) {
    if (entry.value == value && !entry.alias) return entry.name;
  }
  return {};
}

template <class E>
Value write_enum(E value) {
  return Value(std::string(enum_name(value)));
}

}  // namespace zenvar::json
