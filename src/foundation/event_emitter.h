#pragma once

#include <string>
#include <string_view>

namespace zenvar {

// The event that carries the launcher's whole state: each one supersedes every earlier one, so a
// window that is behind needs only the latest.
inline constexpr std::string_view kStateEventName = "zenvarlauncher://state";

// Sends a named event with its compact JSON payload to the window "main". The window's host
// provides the real one; until a window exists, callers are handed a recording or silent one.
class EventEmitter {
 public:
  virtual ~EventEmitter() = default;
  virtual void emit(std::string_view event, std::string payload) = 0;
};

}  // namespace zenvar
