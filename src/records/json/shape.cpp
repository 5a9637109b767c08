/*
 * Builds descriptions of JSON values as immutable trees and keeps the named ones in a library. The
 * builder functions fill a local Shape with a kind and the fields that kind uses, then hand it to
 * make, which freezes it behind a shared pointer. The describe_json overloads at the end map basic
 * C++ types onto these builders. ShapeLibrary::named stores a description once per name and
 * direction and hands back a reference by name, so recursive types get a finite description.
 */
#include "records/json/shape.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace zenvar::json {
namespace {

ShapeRef make(Shape shape) { return std::make_shared<const Shape>(std::move(shape)); }

ShapeRef of_kind(Shape::Kind kind) {
  Shape shape;
  shape.kind = kind;
  return make(std::move(shape));
}

ShapeRef unsigned_up_to(std::uint64_t maximum) { return integer_shape(0, maximum); }

// Looks through nested unions but not behind a Named reference, which counts as not admitting null
// because no library is at hand here to resolve it. The alternatives must be non-null pointers.
bool admits_null(const Shape& shape) {
  if (shape.kind == Shape::Kind::Null || shape.kind == Shape::Kind::Any) return true;
  if (shape.kind != Shape::Kind::Union) return false;
  return std::ranges::any_of(shape.alternatives, [](const ShapeRef& each) { return admits_null(*each); });
}

}  // namespace

ShapeRef any_shape() { return of_kind(Shape::Kind::Any); }
ShapeRef null_shape() { return of_kind(Shape::Kind::Null); }
ShapeRef boolean_shape() { return of_kind(Shape::Kind::Boolean); }

ShapeRef string_shape(std::string format) {
  Shape shape;
  shape.kind = Shape::Kind::String;
  shape.format = std::move(format);
  return make(std::move(shape));
}

// The lower bound is signed and the upper one unsigned, so that one kind of shape can hold both
// the smallest int64 and the largest uint64.
ShapeRef integer_shape(std::int64_t minimum, std::uint64_t maximum) {
  Shape shape;
  shape.kind = Shape::Kind::Integer;
  shape.minimum = minimum;
  shape.maximum = maximum;
  return make(std::move(shape));
}

ShapeRef array_of(ShapeRef element) {
  Shape shape;
  shape.kind = Shape::Kind::Array;
  shape.element = std::move(element);
  return make(std::move(shape));
}

ShapeRef map_of(ShapeRef element) {
  Shape shape;
  shape.kind = Shape::Kind::Map;
  shape.element = std::move(element);
  return make(std::move(shape));
}

ShapeRef object_of(std::vector<Property> properties, bool closed) {
  Shape shape;
  shape.kind = Shape::Kind::Object;
  shape.properties = std::move(properties);
  shape.closed = closed;
  return make(std::move(shape));
}

ShapeRef choice_of(std::vector<std::string> choices) {
  Shape shape;
  shape.kind = Shape::Kind::Choice;
  shape.choices = std::move(choices);
  return make(std::move(shape));
}

ShapeRef union_of(std::vector<ShapeRef> alternatives) {
  Shape shape;
  shape.kind = Shape::Kind::Union;
  shape.alternatives = std::move(alternatives);
  return make(std::move(shape));
}

// An optional of an optional stays flat: the inner call yields a union of T and Null, and the
// outer call finds the null there and returns that union.
ShapeRef nullable(ShapeRef shape) {
  if (admits_null(*shape)) return shape;
  return union_of({std::move(shape), null_shape()});
}

// The result points into the vector, so it holds only until named appends another definition.
const Definition* ShapeLibrary::find(std::string_view name, Direction direction) const {
  const auto found = std::ranges::find_if(
      definitions_, [&](const Definition& each) { return each.name == name && each.direction == direction; });
  return found == definitions_.end() ? nullptr : &*found;
}

ShapeRef ShapeLibrary::named(std::string_view name, Direction direction, std::type_index type,
                             const std::function<ShapeRef()>& describe) {
  Shape reference;
  reference.kind = Shape::Kind::Named;
  reference.name = std::string(name);
  reference.direction = direction;
  if (const Definition* known = find(name, direction)) {
    // The known entry may still have an empty shape while its describe call runs further up the
    // stack; answering with the name alone ends that recursion.
    if (known->type != type) throw std::logic_error("two types describe themselves as " + std::string(name));
    return make(std::move(reference));
  }
  // Listed before it is described, so that a record that holds itself refers to its own name.
  definitions_.push_back(Definition{std::string(name), direction, type, nullptr});
  // describe may call named again and grow the vector, which would invalidate a reference to this
  // entry. The index stays right because entries are only appended.
  const std::size_t index = definitions_.size() - 1;
  ShapeRef shape = describe();
  definitions_[index].shape = std::move(shape);
  return make(std::move(reference));
}

ShapeRef describe_json(Describer&, Tag<std::string>) { return string_shape(); }
ShapeRef describe_json(Describer&, Tag<bool>) { return boolean_shape(); }
ShapeRef describe_json(Describer&, Tag<std::uint8_t>) { return unsigned_up_to(std::numeric_limits<std::uint8_t>::max()); }
ShapeRef describe_json(Describer&, Tag<std::uint16_t>) {
  return unsigned_up_to(std::numeric_limits<std::uint16_t>::max());
}
ShapeRef describe_json(Describer&, Tag<std::uint32_t>) {
  return unsigned_up_to(std::numeric_limits<std::uint32_t>::max());
}
ShapeRef describe_json(Describer&, Tag<std::uint64_t>) {
  return unsigned_up_to(std::numeric_limits<std::uint64_t>::max());
}
ShapeRef describe_json(Describer&, Tag<std::int64_t>) {
  return integer_shape(std::numeric_limits<std::int64_t>::min(),
                       static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
}
ShapeRef describe_json(Describer&, Tag<std::nullptr_t>) { return null_shape(); }
ShapeRef describe_json(Describer&, Tag<nlohmann::json>) { return any_shape(); }
ShapeRef describe_json(Describer&, Tag<std::filesystem::path>) { return string_shape(); }

}  // namespace zenvar::json
