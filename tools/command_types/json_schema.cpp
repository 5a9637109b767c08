/*
 * Turns the described shapes of the interface into one JSON Schema document. json_schema walks the
 * library's definitions, the commands and the events, and hands each shape to schema_of, which
 * translates it recursively. Both share one TypeNames, so a reference and the definition it points
 * to get their names from the same source. The ordered JSON type keeps keys in the order they are
 * inserted.
 */
#include "json_schema.h"

#include "type_names.h"

namespace zenvar::command_types {
namespace {

using json::Shape;
using Schema = nlohmann::ordered_json;

// Nested shapes are expanded in place, but a named shape becomes a reference and is not followed,
// so a definition that mentions itself does not recurse without end.
Schema schema_of(const Shape& shape, const TypeNames& names) {
  switch (shape.kind) {
    case Shape::Kind::Any:
      // An empty schema accepts every value.
      return Schema::object();
    case Shape::Kind::Null:
      return {{"type", "null"}};
    case Shape::Kind::Boolean:
      return {{"type", "boolean"}};
    case Shape::Kind::String: {
      Schema schema = {{"type", "string"}};
      if (!shape.format.empty()) schema["format"] = shape.format;
      return schema;
    }
    case Shape::Kind::Integer:
      return {{"type", "integer"}, {"minimum", shape.minimum}, {"maximum", shape.maximum}};
    case Shape::Kind::Array:
      return {{"type", "array"}, {"items", schema_of(*shape.element, names)}};
    case Shape::Kind::Map:
      return {{"type", "object"}, {"additionalProperties", schema_of(*shape.element, names)}};
    case Shape::Kind::Object: {
      Schema properties = Schema::object();
      Schema required = Schema::array();
      for (const json::Property& property : shape.properties) {
        properties[property.key] = schema_of(*property.shape, names);
        // An optional property still appears under properties and is only left out of this list.
        if (property.required) required.push_back(property.key);
      }
      Schema schema = {{"type", "object"}, {"properties", std::move(properties)}, {"required", std::move(required)}};
      // Left out for an open object, since JSON Schema then allows further properties by default.
      if (shape.closed) schema["additionalProperties"] = false;
      return schema;
    }
    case Shape::Kind::Choice:
      return {{"enum", shape.choices}};
    case Shape::Kind::Union: {
      Schema alternatives = Schema::array();
      for (const auto& alternative : shape.alternatives) alternatives.push_back(schema_of(*alternative, names));
      return {{"anyOf", std::move(alternatives)}};
    }
    case Shape::Kind::Named:
      // The direction is part of the lookup, just as it is where the definitions are stored below;
      // the two must match or the reference would point nowhere.
      return {{"$ref", "#/$defs/" + names.of(shape.name, shape.direction)}};
  }
  // Reached only if kind holds a value outside the cases above; the result then accepts
  // everything.
  return Schema::object();
}

}  // namespace

nlohmann::ordered_json json_schema(const InterfaceShapes& shapes) {
  const TypeNames names(shapes.library);
  Schema definitions = Schema::object();
  for (const json::Definition& definition : shapes.library.definitions()) {
    if (names.emitted(definition)) {
      definitions[names.of(definition.name, definition.direction)] = schema_of(*definition.shape, names);
    }
  }
  Schema commands = Schema::object();
  for (const CommandShapes& command : shapes.commands) {
    commands[std::string(command.name)] = {{"arguments", schema_of(*command.arguments, names)},
                                           {"reply", schema_of(*command.reply, names)}};
  }
  Schema events = Schema::object();
  for (const EventShapes& event : shapes.events) events[std::string(event.name)] = schema_of(*event.payload, names);
  return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
          {"$defs", std::move(definitions)},
          {"commands", std::move(commands)},
          {"events", std::move(events)}};
}

}  // namespace zenvar::command_types
