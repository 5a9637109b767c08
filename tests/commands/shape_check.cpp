/*
 * Walks a JSON value and a declared shape side by side and reports the first place where they
 * part. The entry points for commands and events look a name up in one shared description of the
 * interface, parse the text and pass the value to the recursive walk together with that
 * description's library. Each step down extends the path text, so a message points at the exact
 * member or index. An empty result means a fit; an unknown name or unparsable text comes back as a
 * mismatch too.
 */
#include "commands/shape_check.h"

#include <algorithm>
#include <cstdint>

#include "commands/interface_shapes.h"
#include "foundation/uuid.h"

namespace zenvar::testing {
namespace {

using json::Shape;

// The interface is described once, on the first call. Later calls share that constant result, so
// references into its tables stay valid between lookups.
const InterfaceShapes& interface() {
  static const InterfaceShapes shapes = describe_interface();
  return shapes;
}

// Signed and unsigned values take separate paths so that no negative number is cast to unsigned,
// where -1 would turn into 18446744073709551615. With a range of 0 to 255, 300 fails the first
// path on the maximum and -1 fails the second on the minimum.
bool integer_fits(const Shape& shape, const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    return number <= shape.maximum && (shape.minimum <= 0 || number >= static_cast<std::uint64_t>(shape.minimum));
  }
  // The parser stores 1.0 as a floating-point number, so it fails here although its value is
  // whole.
  if (!value.is_number_integer()) return false;
  const auto number = value.get<std::int64_t>();
  return number >= shape.minimum && (number < 0 || static_cast<std::uint64_t>(number) <= shape.maximum);
}

std::optional<std::string> at(const std::string& path, std::string what) { return path + ": " + std::move(what); }

std::optional<std::string> parsed_mismatch(const json::ShapeRef& shape, std::string_view text) {
  nlohmann::json value;
  try {
    value = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& error) {
    return at("$", std::string("not JSON: ") + error.what());
  }
  return shape_mismatch(interface().library, *shape, value);
}

}  // namespace

std::optional<std::string> shape_mismatch(const json::ShapeLibrary& library, const Shape& shape,
                                          const nlohmann::json& value, const std::string& path) {
  switch (shape.kind) {
    case Shape::Kind::Any:
      return std::nullopt;
    case Shape::Kind::Null:
      if (!value.is_null()) return at(path, "expected null, found " + value.dump());
      return std::nullopt;
    case Shape::Kind::Boolean:
      if (!value.is_boolean()) return at(path, "expected a boolean, found " + value.dump());
      return std::nullopt;
    case Shape::Kind::String:
      if (!value.is_string()) return at(path, "expected a string, found " + value.dump());
      if (shape.format == "uuid" && !Uuid::parse(value.get<std::string>())) return at(path, "expected a UUID");
      return std::nullopt;
    case Shape::Kind::Integer:
      if (!integer_fits(shape, value)) return at(path, "expected an integer in its range, found " + value.dump());
      return std::nullopt;
    case Shape::Kind::Array:
      if (!value.is_array()) return at(path, "expected an array, found " + value.dump());
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (auto wrong = shape_mismatch(library, *shape.element, value[i], path + "[" + std::to_string(i) + "]")) {
          return wrong;
        }
      }
      return std::nullopt;
    case Shape::Kind::Map:
      if (!value.is_object()) return at(path, "expected an object, found " + value.dump());
      for (const auto& [key, member] : value.items()) {
        if (auto wrong = shape_mismatch(library, *shape.element, member, path + "." + key)) return wrong;
      }
      return std::nullopt;
    case Shape::Kind::Object: {
      if (!value.is_object()) return at(path, "expected an object, found " + value.dump());
      // Declared keys are checked before undeclared ones, so an object with both a missing and an
      // extra key reports the missing one. An optional key may be absent, but once present its
      // value must fit, null included.
      for (const json::Property& property : shape.properties) {
        const auto found = value.find(property.key);
        if (found == value.end()) {
          if (property.required) return at(path, "missing key `" + property.key + "`");
          continue;
        }
        if (auto wrong = shape_mismatch(library, *property.shape, *found, path + "." + property.key)) return wrong;
      }
      if (!shape.closed) return std::nullopt;
      for (const auto& [key, member] : value.items()) {
        const bool declared = std::ranges::any_of(shape.properties, [&](const auto& each) { return each.key == key; });
        if (!declared) return at(path, "undeclared key `" + key + "`");
      }
      return std::nullopt;
    }
    case Shape::Kind::Choice:
      if (!value.is_string() || std::ranges::find(shape.choices, value.get<std::string>()) == shape.choices.end()) {
        return at(path, "not one of the declared texts: " + value.dump());
      }
      return std::nullopt;
    case Shape::Kind::Union: {
      // Alternatives are tried in order and one fit is enough. The reasons of the failed ones are
      // gathered, joined by " | ", because none of them alone explains the misfit.
      std::string tried;
      for (const auto& alternative : shape.alternatives) {
        auto wrong = shape_mismatch(library, *alternative, value, path);
        if (!wrong) return std::nullopt;
        tried += (tried.empty() ? "" : " | ") + *wrong;
      }
      return at(path, "fits none of its forms (" + tried + ")");
    }
    case Shape::Kind::Named: {
      // The name is resolved together with its direction, then its definition is checked against
      // the same value at the same path, so the indirection adds nothing to the path.
      const json::Definition* definition = library.find(shape.name, shape.direction);
      if (definition == nullptr || !definition->shape) return at(path, "no definition named " + shape.name);
      return shape_mismatch(library, *definition->shape, value, path);
    }
  }
  // Reached only by a kind that has no case above, which then counts as a fit.
  return std::nullopt;
}

std::optional<std::string> reply_mismatch(std::string_view command, std::string_view reply) {
  const auto& commands = interface().commands;
  const auto found = std::ranges::find(commands, command, &CommandShapes::name);
  // This message carries no "$" path, since no value has been looked at yet.
  if (found == commands.end()) return "no command named " + std::string(command);
  return parsed_mismatch(found->reply, reply);
}

std::optional<std::string> payload_mismatch(std::string_view event, std::string_view payload) {
  const auto& events = interface().events;
  const auto found = std::ranges::find(events, event, &EventShapes::name);
  if (found == events.end()) return "no event named " + std::string(event);
  return parsed_mismatch(found->payload, payload);
}

}  // namespace zenvar::testing
