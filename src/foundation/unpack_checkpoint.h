#pragma once

// A point that every unpacking of an archive passes after each piece of a file it has written,
// with the unpacking's cancel flag. The launcher does nothing there (unpack_checkpoint_none.cpp);
// the test executables link unpack_checkpoint_test_hooks.cpp instead, where a test can hold an
// unpacking at that point until it has acted, so that its cancel lands in the middle of the
// unpacking for certain, however fast the machine unpacks.

#include <atomic>

namespace zenvar {

void pass_unpack_checkpoint(const std::atomic<bool>& cancel);

}  // namespace zenvar
