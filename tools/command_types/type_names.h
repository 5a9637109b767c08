#pragma once

// The names the generated module gives the described definitions. A record that reads and
// writes alike is one type under its own name; where reading differs (a key that may be absent
// when read is always written), the written form keeps the name and the read form is
// `<name>Input`.

#include <map>
#include <string>
#include <utility>

#include "records/json/shape.h"

namespace zenvar::command_types {

class TypeNames {
 public:
  explicit TypeNames(const json::ShapeLibrary& library);

  // The identifier of a definition.
  const std::string& of(const std::string& name, json::Direction direction) const;
  // Whether the definition is written out (false for a read form merged into its written one).
  bool emitted(const json::Definition& definition) const;

 private:
  std::map<std::pair<std::string, json::Direction>, std::string> identifiers_;
};

}  // namespace zenvar::command_types
