#pragma once

#include <string>
#include <string_view>

namespace zenvar {

// Sends a named event with its compact JSON payload to the window "main". The window's host
// provides the real one; until a window exists, callers are handed a recording or silent one.
class EventEmitter {
 public:
  virtual ~EventEmitter() = default;
  virtual void emit(std::string_view event, std::string payload) = 0;
};

}  // namespace zenvar
