#pragma once

// Reading one argument of a command from the command's parsed JSON arguments. A failure is the
// command layer's invalid-argument text, which names the argument and the command.

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "records/json/document.h"

namespace zenvar::json {

Error invalid_argument(std::string_view command, std::string_view key, std::string_view reason);

namespace detail {
template <class T>
struct optional_argument : std::false_type {};
template <class T>
struct optional_argument<std::optional<T>> : std::true_type {};
}  // namespace detail

// A required argument must be present; an optional one (std::optional<T>) is empty when it is
// absent or null.
template <class T>
Result<T> read_argument(const nlohmann::json& arguments, std::string_view command, std::string_view key) {
  const auto found = arguments.is_object() ? arguments.find(key) : arguments.end();
  if (found == arguments.end()) {
    if constexpr (detail::optional_argument<T>::value) {
      return T{};
    } else {
      return std::unexpected(invalid_argument(
          command, key, "command " + std::string(command) + " missing required key " + std::string(key)));
    }
  }
  auto value = read_value<T>(*found);
  if (!value) return std::unexpected(invalid_argument(command, key, value.error().message()));
  return value;
}

}  // namespace zenvar::json
