#pragma once

// zenvarlauncher-test-hooks only: with ZENVARLAUNCHER_TEST_LOOP_HOLD naming a file, the window's
// event loop is held stuck once that file exists (the test makes it once the window runs): the
// loop writes "held" into it and does nothing else until the file is removed (at most two
// minutes), as a loop stuck in a long task would. With ZENVARLAUNCHER_TEST_END_HOLD naming a file,
// the program, once its start has returned (its window's event loop ended), writes "held" into
// that file and waits until it is removed (at most two minutes) before it ends, as a slow end (a
// sanitizer build's leak check) would.

namespace zenvar {

void load_event_loop_hold_from_environment();
void hold_end_from_environment();

}  // namespace zenvar
