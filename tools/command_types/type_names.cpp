#include "type_names.h"

#include <set>
#include <stdexcept>

namespace zenvar::command_types {
namespace {

using json::Direction;
using json::Shape;
using json::ShapeLibrary;

// Equal forms, taking references to the same name as equal whatever their direction (the
// directions' own sameness is settled by the caller).
bool same_form(const Shape& a, const Shape& b, const std::set<std::string>& differing) {
  if (a.kind != b.kind || a.format != b.format || a.minimum != b.minimum || a.maximum != b.maximum ||
      a.closed != b.closed || a.choices != b.choices || a.name != b.name) {
    return false;
  }
  if (a.kind == Shape::Kind::Named) return a.direction == b.direction || !differing.contains(a.name);
  if ((a.element == nullptr) != (b.element == nullptr)) return false;
  if (a.element && !same_form(*a.element, *b.element, differing)) return false;
  if (a.properties.size() != b.properties.size() || a.alternatives.size() != b.alternatives.size()) return false;
  for (std::size_t i = 0; i < a.properties.size(); ++i) {
    const auto& x = a.properties[i];
    const auto& y = b.properties[i];
    if (x.key != y.key || x.required != y.required || !same_form(*x.shape, *y.shape, differing)) return false;
  }
  for (std::size_t i = 0; i < a.alternatives.size(); ++i) {
    if (!same_form(*a.alternatives[i], *b.alternatives[i], differing)) return false;
  }
  return true;
}

}  // namespace

TypeNames::TypeNames(const ShapeLibrary& library) {
  // The names described in both directions whose two forms differ, found until nothing changes:
  // a record differs when it refers to one that differs.
  std::set<std::string> differing;
  for (bool changed = true; changed;) {
    changed = false;
    for (const json::Definition& read : library.definitions()) {
      if (read.direction != Direction::Read || differing.contains(read.name)) continue;
      const json::Definition* written = library.find(read.name, Direction::Write);
      if (written == nullptr || same_form(*read.shape, *written->shape, differing)) continue;
      differing.insert(read.name);
      changed = true;
    }
  }
  for (const json::Definition& definition : library.definitions()) {
    const bool input = definition.direction == Direction::Read && differing.contains(definition.name) &&
                       library.find(definition.name, Direction::Write) != nullptr;
    identifiers_[{definition.name, definition.direction}] = definition.name + (input ? "Input" : "");
  }
}

const std::string& TypeNames::of(const std::string& name, Direction direction) const {
  const auto found = identifiers_.find({name, direction});
  if (found == identifiers_.end()) throw std::logic_error("no definition named " + name);
  return found->second;
}

bool TypeNames::emitted(const json::Definition& definition) const {
  if (definition.direction == Direction::Write) return true;
  // A read form is its own type only when its name is not the written form's.
  const auto written = identifiers_.find({definition.name, Direction::Write});
  return written == identifiers_.end() || of(definition.name, Direction::Read) != written->second;
}

}  // namespace zenvar::command_types
