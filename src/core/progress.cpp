/*
 * Reads a progress count out of a status text, so that a job can report progress through the plain
 * texts it already sends; any text that doesn't fit the form gives nullopt.
 */
#include "core/progress.h"

#include <charconv>
#include <string_view>

#include "foundation/text.h"

namespace zenvar {

namespace {

// An optional '+' and ASCII digits only, fitting in 64 bits.
std::optional<std::uint64_t> read_count(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Refuses an overflow as well as leftover characters: "12a" stops at the "a", so end falls short
  // of the text's end.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Progress> progress_from_status(const Event& event) {
  const auto* status = std::get_if<event::Status>(&event);
  if (!status) return std::nullopt;
  const std::string_view text = status->text;
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view tail = trim_unicode_whitespace(text.substr(colon + 1));
  const auto slash = tail.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto current = read_count(trim_unicode_whitespace(tail.substr(0, slash)));
  const auto total = read_count(trim_unicode_whitespace(tail.substr(slash + 1)));
  // "Mods: 3 / 10" gives 3 of 10, while "5/3" and "0/0" are refused, so a caller can divide by the
  // total.
  if (!current || !total || *total == 0 || *current > *total) return std::nullopt;
  return Progress{*current, *total};
}

}  // namespace zenvar
