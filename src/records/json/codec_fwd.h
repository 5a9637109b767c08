#pragma once

// What a record's header needs to declare its JSON reader and writer without pulling in the kit.

#include <expected>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace zenvar::json {

class Reader;
using ReadStatus = std::expected<void, std::string>;
// A JSON value that keeps its keys in the order they were written.
using Value = nlohmann::ordered_json;

// Describing a value's form (shape.h).
struct Shape;
using ShapeRef = std::shared_ptr<const Shape>;
class Describer;
template <class T>
struct Tag;

// Compact: no white space at all. Pretty: two-space indent, ": " after keys, one entry a line,
// empty containers as [] or {} on their key's line, no line feed after the last brace.
enum class Form { Compact, Pretty };

}  // namespace zenvar::json
