/*
 * Orders dotted version numbers and tests a version against one simple range. Both work on lists
 * of numbers cut from the text before the first "-" or "+", so "0.5.11+mc1.20" and "0.5.11" are
 * equal, and a pre-release is equal to its release.
 */
#include "zclient/mod_versions.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace zenvar {
namespace {

std::string_view before_suffix(std::string_view text) { return text.substr(0, text.find_first_of("-+")); }

std::vector<std::uint64_t> numbers_of(std::string_view text) {
  std::vector<std::uint64_t> numbers;
  for (;;) {
    const std::size_t dot = text.find('.');
    const std::string_view piece = text.substr(0, dot);
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), number);
    // A piece counts only when all of it is digits and fits 64 bits; "5b", an empty piece and an
    // overflowing number become 0.
    numbers.push_back(error == std::errc{} && end == piece.data() + piece.size() && !piece.empty() ? number : 0);
    if (dot == std::string_view::npos) return numbers;
    text.remove_prefix(dot + 1);
  }
}

std::string_view trim_spaces(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

std::strong_ordering compare_mod_versions(std::string_view a, std::string_view b) {
  const auto left = numbers_of(before_suffix(a));
  const auto right = numbers_of(before_suffix(b));
  for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
    // The shorter list is filled up with zeros, which makes "1.2" equal to "1.2.0" and less than
    // "1.2.1".
    const std::uint64_t l = i < left.size() ? left[i] : 0;
    const std::uint64_t r = i < right.size() ? right[i] : 0;
    if (l != r) return l <=> r;
  }
  return std::strong_ordering::equal;
}

bool version_range_matches(std::string_view range, std::string_view version) {
  range = trim_spaces(range);
  if (range == "*") return true;
  if (range.size() >= 2 && range.ends_with(".x")) {
    const auto prefix = numbers_of(before_suffix(range.substr(0, range.size() - 2)));
    const auto numbers = numbers_of(before_suffix(version));
    // "0.5.x" gives the prefix 0, 5: version 0.5.11 matches and 0.6.0 does not. The size test also
    // keeps std::equal from reading past a shorter version.
    return numbers.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), numbers.begin());
  }
  // The two-character signs must be tested first; otherwise "<=1.2" would be taken as "<" followed
  // by "=1.2", whose first piece is no number.
  if (range.starts_with(">=")) return compare_mod_versions(version, range.substr(2)) != std::strong_ordering::less;
  if (range.starts_with("<=")) return compare_mod_versions(version, range.substr(2)) != std::strong_ordering::greater;
  if (range.starts_with("<")) return compare_mod_versions(version, range.substr(1)) == std::strong_ordering::less;
  if (range.starts_with(">")) return compare_mod_versions(version, range.substr(1)) == std::strong_ordering::greater;
  const std::size_t start = range.find_first_not_of("^~=");
  range = start == std::string_view::npos ? std::string_view{} : range.substr(start);
  return compare_mod_versions(version, range) == std::strong_ordering::equal;
}

}  // namespace zenvar
