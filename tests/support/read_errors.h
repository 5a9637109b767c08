#pragma once

// Helpers for comparing the reader's messages: a message read from text ends with its place
// (" at line L column C"), whose numbers the tests do not pin.

#include <string>

#include "foundation/error.h"

namespace zenvar::testing {

inline bool has_place(const std::string& message) {
  const std::size_t at = message.rfind(" at line ");
  return at != std::string::npos && message.find(" column ", at) != std::string::npos;
}

inline std::string without_place(const std::string& message) {
  const std::size_t at = message.rfind(" at line ");
  return at == std::string::npos ? message : message.substr(0, at);
}

// The error text of a read, or "<no error>" when it succeeded.
template <class T>
std::string error_text(const Result<T>& result) {
  return result ? "<no error>" : result.error().text();
}

// The error text of a read without its place, or "<read>" when it succeeded.
template <class T>
std::string error_of(const Result<T>& result) {
  return result ? "<read>" : without_place(result.error().text());
}

}  // namespace zenvar::testing
