#pragma once

// Test executables only: what happens at the unpackers' checkpoint (unpack_checkpoint.h).
// Linking this module replaces the launcher's empty checkpoint (unpack_checkpoint_none.cpp).

#include <atomic>
#include <functional>

namespace zenvar {

using UnpackCheckpoint = std::function<void(const std::atomic<bool>& cancel)>;

// Runs `checkpoint` at every checkpoint from now on, on the unpacking's thread; an empty one
// runs nothing.
void set_unpack_checkpoint(UnpackCheckpoint checkpoint);

// With ZENVARLAUNCHER_TEST_UNPACK_HOLD naming a file, the first checkpoint of the process
// creates that file and then waits until the unpacking's cancel flag is set (two minutes at the
// most): a test that sees the file knows that an unpacking is under way, and that it stays so
// until the cancel.
void load_unpack_hold_from_environment();

}  // namespace zenvar
