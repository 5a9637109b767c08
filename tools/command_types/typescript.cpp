/*
 * Renders the described shapes as the text of one TypeScript module, built up in a single string.
 * Writer turns a shape into a type expression by recursion and stops at a named shape, writing
 * just its identifier, so a definition that refers to itself still ends. The definitions come
 * first, then the commands and events that use them, then the bounds and refusal texts of a call.
 * Declarations and references both take their names from one TypeNames made from the same library,
 * which keeps the two in agreement.
 */
#include "typescript.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "commands/call_bounds.h"
#include "type_names.h"

namespace zenvar::command_types {
namespace {

using json::Shape;

bool is_identifier(const std::string& key) {
  if (key.empty() || std::isdigit(static_cast<unsigned char>(key[0]))) return false;
  for (const char c : key) {
    // The cast matters for keys beyond ASCII: isalnum is undefined for a negative value, which
    // such a byte has where char is signed.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$') return false;
  }
  return true;
}

// A JSON string is also a valid TypeScript string literal, so dump does the escaping of quotes,
// backslashes and control characters. It throws on text that is not valid UTF-8.
std::string quoted(const std::string& text) { return nlohmann::json(text).dump(); }

std::string property_key(const std::string& key) { return is_identifier(key) ? key : quoted(key); }

class Writer {
 public:
  explicit Writer(const TypeNames& names) : names_(names) {}

  // The indent is the column of the line on which the type begins. Only object breaks lines, so
  // the other kinds just hand it down.
  std::string type(const Shape& shape, int indent) const {
    switch (shape.kind) {
      case Shape::Kind::Any:
        return "unknown";
      case Shape::Kind::Null:
        return "null";
      case Shape::Kind::Boolean:
        return "boolean";
      case Shape::Kind::String:
        return "string";
      case Shape::Kind::Integer:
        return "number";
      case Shape::Kind::Array: {
        const std::string element = type(*shape.element, indent);
        // `[]` binds tighter than `|`: without the parentheses, an array of the choices a and b
        // would read `"a" | "b"[]`, a string or an array.
        return needs_parentheses(*shape.element) ? "(" + element + ")[]" : element + "[]";
      }
      case Shape::Kind::Map:
        return "Record<string, " + type(*shape.element, indent) + ">";
      case Shape::Kind::Object:
        return object(shape, indent);
      case Shape::Kind::Choice: {
        std::string text;
        for (const std::string& choice : shape.choices) text += (text.empty() ? "" : " | ") + quoted(choice);
        return text.empty() ? "never" : text;
      }
      case Shape::Kind::Union: {
        std::string text;
        for (const auto& alternative : shape.alternatives) {
          text += (text.empty() ? "" : " | ") + type(*alternative, indent);
        }
        return text;
      }
      case Shape::Kind::Named:
        // Throws std::logic_error when the library has no definition of that name in that
        // direction.
        return names_.of(shape.name, shape.direction);
    }
    return "unknown";
  }

 private:
  // A choice of one value is a single literal and needs none; a union gets them whatever its
  // number of alternatives.
  static bool needs_parentheses(const Shape& shape) {
    return shape.kind == Shape::Kind::Union || (shape.kind == Shape::Kind::Choice && shape.choices.size() > 1);
  }

  // No keys at all: an empty object, which refuses every key.
  std::string object(const Shape& shape, int indent) const {
    if (shape.properties.empty()) return "Record<string, never>";
    const std::string inner(static_cast<std::size_t>(indent + 2), ' ');
    std::string text = "{\n";
    for (const json::Property& property : shape.properties) {
      // At indent 0 the keys stand at column 2 and a nested object's keys at column 4. A property
      // that isn't required gets `?:`, so the key may be absent.
      text += inner + property_key(property.key) + (property.required ? ": " : "?: ") +
              type(*property.shape, indent + 2) + ";\n";
    }
    return text + std::string(static_cast<std::size_t>(indent), ' ') + "}";
  }

  const TypeNames& names_;
};

}  // namespace

std::string typescript_module(const InterfaceShapes& shapes) {
  const TypeNames names(shapes.library);
  const Writer writer(names);
  std::string text =
      "// Made by tools/command_types from the native side's command table and record tables: the\n"
      "// arguments and reply of every command and the payload of every event. Never edited by hand.\n";
  for (const json::Definition& definition : shapes.library.definitions()) {
    // A merged read form shares its identifier with the written form, so writing it too would
    // declare the name twice.
    if (!names.emitted(definition)) continue;
    const std::string& name = names.of(definition.name, definition.direction);
    const Shape& shape = *definition.shape;
    // An interface needs a body in braces. An object without properties is rendered as
    // `Record<string, never>`, which can only stand in a type alias.
    if (shape.kind == Shape::Kind::Object && !shape.properties.empty()) {
      text += "\nexport interface " + name + " " + writer.type(shape, 0) + "\n";
    } else {
      text += "\nexport type " + name + " = " + writer.type(shape, 0) + ";\n";
    }
  }
  text += "\nexport interface Commands {\n";
  for (const CommandShapes& command : shapes.commands) {
    // The command's name goes in unquoted, so it must be a valid property name as it stands; event
    // names below are quoted. Indent 2 matches this line's own, which puts nested keys at column
    // 4.
    text += "  " + std::string(command.name) + ": { arguments: " + writer.type(*command.arguments, 2) +
            "; reply: " + writer.type(*command.reply, 2) + " };\n";
  }
  text += "}\n\nexport interface Events {\n";
  for (const EventShapes& event : shapes.events) {
    text += "  " + quoted(std::string(event.name)) + ": " + writer.type(*event.payload, 2) + ";\n";
  }
  text += "}\n\nexport const CALL_BOUNDS = {\n";
  text += "  maxArgumentBytes: " + std::to_string(kMaxArgumentBytes) + ",\n";
  text += "  smallArgumentBytes: " + std::to_string(kSmallArgumentBytes) + ",\n";
  text += "  heldArgumentBytes: " + std::to_string(kHeldArgumentBytes) + ",\n";
  text += "  shownNameCharacters: " + std::to_string(kShownNameCharacters) + ",\n";
  text += "} as const;\n\nexport const CALL_REFUSALS = {\n";
  text += "  oversizedArguments: " + quoted(std::string(kOversizedArgumentsText)) + ",\n";
  text += "  overlongArguments: " + quoted(std::string(kOverlongArgumentsText)) + ",\n";
  text += "  heldArguments: " + quoted(std::string(kHeldArgumentsText)) + ",\n";
  return text + "} as const;\n";
}

}  // namespace zenvar::command_types
