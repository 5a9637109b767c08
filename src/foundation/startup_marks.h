#pragma once

// The moments of the program's start, each named and kept once with the wall clock's time, so
// that the window's start-up benchmark can lay out where the time between the program's start and
// the page holding the player's state goes (the test executable hands them to the page; the
// launcher only keeps them, a few dozen bytes). Any thread may mark.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zenvar {

struct StartupMark {
  std::string name;
  std::uint64_t at_microseconds = 0;  // since the Unix epoch, as the page's performance.timeOrigin
};

// Keeps the moment under its name; a name already marked keeps its first moment.
void mark_startup(std::string_view name);

// Every moment marked so far, in the order they were marked.
std::vector<StartupMark> startup_marks();

}  // namespace zenvar
