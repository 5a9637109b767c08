#pragma once

// The simple version order and version ranges of mods' fabric.mod.json, as far as telling
// whether an Iris and a Sodium fit each other needs them.

#include <compare>
#include <string_view>

namespace zenvar {

// Numbers separated by "." before any "-" or "+"; a piece that is no number counts as 0, a
// missing piece too.
std::strong_ordering compare_mod_versions(std::string_view a, std::string_view b);

// "*", "<prefix>.x", ">=v", "<=v", "<v", ">v", or one version (leading "^", "~" and "=" ignored:
// they ask for exactly that version).
bool version_range_matches(std::string_view range, std::string_view version);

}  // namespace zenvar
