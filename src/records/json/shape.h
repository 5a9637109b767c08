#pragma once

// The form of a JSON value as the record kit reads or writes it, described from the same tables:
// the third use of a record's table beside reading and writing. The interface's types and the
// JSON Schema of every command are made from these descriptions, and tests check answers
// against them. Every value type describes itself through an overload of
//   ShapeRef describe_json(Describer&, Tag<T>)
// found by argument-dependent lookup, as read_json and write_json are; records and enumerations
// describe themselves from their tables (record.h).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "records/json/codec_fwd.h"

namespace zenvar::json {

// Read: what a reader accepts (the arguments the page sends). Write: what a writer produces
// (answers and event payloads). A record may differ between the two: a key that reading lets be
// absent is always written.
enum class Direction : std::uint8_t { Read, Write };

struct Property {
  std::string key;
  ShapeRef shape;
  bool required = true;
};

struct Shape {
  enum class Kind : std::uint8_t {
    Any,      // any JSON value
    Null,
    Boolean,
    String,   // `format` names a text form ("uuid"), empty for any text
    Integer,  // from `minimum` to `maximum`, both inclusive
    Array,    // of `element`
    Map,      // an object whose every value is an `element`
    Object,   // `properties`; `closed` refuses other keys
    Choice,   // one of the texts `choices`
    Union,    // one of `alternatives`
    Named,    // the definition `name` of `direction`
  };
  Kind kind = Kind::Any;
  std::string format;
  std::int64_t minimum = 0;
  std::uint64_t maximum = 0;
  ShapeRef element;
  std::vector<Property> properties;
  bool closed = true;
  std::vector<std::string> choices;
  std::vector<ShapeRef> alternatives;
  std::string name;
  Direction direction = Direction::Write;
};

ShapeRef any_shape();
ShapeRef null_shape();
ShapeRef boolean_shape();
ShapeRef string_shape(std::string format = {});
ShapeRef integer_shape(std::int64_t minimum, std::uint64_t maximum);
ShapeRef array_of(ShapeRef element);
ShapeRef map_of(ShapeRef element);
ShapeRef object_of(std::vector<Property> properties, bool closed = true);
ShapeRef choice_of(std::vector<std::string> choices);
ShapeRef union_of(std::vector<ShapeRef> alternatives);
// The shape or null (a shape that already admits null is returned as it is).
ShapeRef nullable(ShapeRef shape);

// One named shape: a record's or an enumeration's, in one direction.
struct Definition {
  std::string name;
  Direction direction = Direction::Write;
  std::type_index type;
  ShapeRef shape;  // empty while it is being described
};

// Every definition that descriptions have named, in the order they were first met.
class ShapeLibrary {
 public:
  const std::vector<Definition>& definitions() const { return definitions_; }
  const Definition* find(std::string_view name, Direction direction) const;

  // The reference to the definition `name` of `direction` for the C++ type `type`, described by
  // `describe` the first time; a name that another type already holds is a fault of the tables
  // and throws std::logic_error.
  ShapeRef named(std::string_view name, Direction direction, std::type_index type,
                 const std::function<ShapeRef()>& describe);

 private:
  std::vector<Definition> definitions_;
};

// Describes values in one direction into a library.
class Describer {
 public:
  Describer(ShapeLibrary& library, Direction direction) : library_(&library), direction_(direction) {}

  Direction direction() const { return direction_; }
  ShapeLibrary& library() const { return *library_; }
  // The same library in the other direction.
  Describer toward(Direction direction) const { return Describer(*library_, direction); }

 private:
  ShapeLibrary* library_;
  Direction direction_;
};

template <class T>
struct Tag {};

ShapeRef describe_json(Describer&, Tag<std::string>);
ShapeRef describe_json(Describer&, Tag<bool>);
ShapeRef describe_json(Describer&, Tag<std::uint8_t>);
ShapeRef describe_json(Describer&, Tag<std::uint16_t>);
ShapeRef describe_json(Describer&, Tag<std::uint32_t>);
ShapeRef describe_json(Describer&, Tag<std::uint64_t>);
ShapeRef describe_json(Describer&, Tag<std::int64_t>);
ShapeRef describe_json(Describer&, Tag<std::nullptr_t>);
ShapeRef describe_json(Describer&, Tag<nlohmann::json>);
ShapeRef describe_json(Describer&, Tag<std::filesystem::path>);

template <class T>
ShapeRef describe_json(Describer& describer, Tag<std::optional<T>>);
template <class T>
ShapeRef describe_json(Describer& describer, Tag<std::vector<T>>);
template <class V>
ShapeRef describe_json(Describer& describer, Tag<std::map<std::string, V>>);

// The shape of a T in the describer's direction.
template <class T>
ShapeRef describe(Describer& describer) {
  return describe_json(describer, Tag<T>{});
}

template <class T>
ShapeRef describe_json(Describer& describer, Tag<std::optional<T>>) {
  return nullable(describe<T>(describer));
}

template <class T>
ShapeRef describe_json(Describer& describer, Tag<std::vector<T>>) {
  return array_of(describe<T>(describer));
}

template <class V>
ShapeRef describe_json(Describer& describer, Tag<std::map<std::string, V>>) {
  return map_of(describe<V>(describer));
}

}  // namespace zenvar::json
