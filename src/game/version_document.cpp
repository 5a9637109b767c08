/*
 * Looks up members of parsed JSON without throwing: a missing key, a holder that is no object or a
 * value of another type gives a null pointer or an empty optional. The lookups all end in member,
 * and the pointers they return point into the caller's document, so they last only while it lives
 * unchanged.
 */
#include "game/version_document.h"
#include <fmt/format.h>

namespace zenvar {

const nlohmann::json* member(const nlohmann::json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  return found == value.end() ? nullptr : &*found;
}

const nlohmann::json* member_at(const nlohmann::json& value, std::initializer_list<std::string_view> keys) {
  const nlohmann::json* current = &value;
  for (std::string_view key : keys) {
    current = member(*current, key);
    if (current == nullptr) return nullptr;
  }
  return current;
}

const std::string* text_member(const nlohmann::json* value, std::string_view key) {
  if (value == nullptr) return nullptr;
  const nlohmann::json* found = member(*value, key);
  return found != nullptr && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

std::optional<std::uint64_t> size_member(const nlohmann::json* value) {
  if (value == nullptr) return std::nullopt;
  const nlohmann::json* found = member(*value, "size");
  if (found == nullptr) return std::nullopt;
  if (found->is_number_unsigned()) return found->get<std::uint64_t>();
  // A number built in code from a signed integer is stored as signed, so 5 held that way passes
  // here, while -1 and 5.0 give none.
  if (found->is_number_integer() && found->get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(found->get<std::int64_t>());
  }
  return std::nullopt;
}

Result<std::string> required_text(const nlohmann::json* value, std::string_view key) {
  if (const std::string* text = text_member(value, key)) return *text;
  return std::unexpected(missing_field(key));
}

Error missing_field(std::string_view key) { return Error(fmt::format("Minecraft tanımında {} eksik", key)); }

}  // namespace zenvar
