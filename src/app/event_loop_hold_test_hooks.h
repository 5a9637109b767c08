#pragma once

// zenvarlauncher-test-hooks only: with ZENVARLAUNCHER_TEST_LOOP_HOLD naming a file, the window's
// event loop is held stuck once that file exists (the test makes it once the window runs): the
// loop writes "held" into it and does nothing else until the file is removed (at most two
// minutes), as a loop stuck in a long task would.

namespace zenvar {

void load_event_loop_hold_from_environment();

}  // namespace zenvar
