#pragma once

// The commands that only the test executables hold beside the program's own. Test hooks are
// chosen when an executable is linked: zenvarlauncher links test_hook_commands_none.cpp, which
// holds none, and zenvarlauncher-test-hooks test_hook_commands.cpp. Start-up grants them to the
// window and hands them to the dispatcher.
//
//   test_hold_answer {milliseconds, bytes}: answers, once the given time has passed or the holds
//   are released, a text of the given number of characters; the window tests hold several calls
//   with it for as long as they need. At most 120,000 ms and 1,048,576 characters.
//   test_held_answers {release}: answers how many calls are held now, and with release true lets
//   them all answer at once.
//   test_startup_marks {}: the moments of this start marked so far (foundation/startup_marks.h),
//   [{name, at_microseconds}], for the window's start-up benchmark.

#include <span>

#include "commands/command_table.h"

namespace zenvar {

std::span<const CommandEntry> test_hook_commands();

}  // namespace zenvar
