#pragma once

// A cancel that lands in the middle of an unpacking for certain: while one lives, the flag is set
// once the unpackers have written a given number of pieces (unpack_checkpoint.h), on the
// unpacking's own thread, so no timing decides where the unpacking stands when it sees the flag.

#include <atomic>
#include <memory>

#include "foundation/unpack_checkpoint_test_hooks.h"

namespace zenvar::testing {

class CancelAfterUnpackedPieces {
 public:
  CancelAfterUnpackedPieces(std::atomic<bool>& cancel, int pieces) {
    set_unpack_checkpoint([&cancel, pieces, written = std::make_shared<int>(0)](const std::atomic<bool>&) {
      if (++*written == pieces) cancel = true;
    });
  }
  ~CancelAfterUnpackedPieces() { set_unpack_checkpoint(nullptr); }

  CancelAfterUnpackedPieces(const CancelAfterUnpackedPieces&) = delete;
  CancelAfterUnpackedPieces& operator=(const CancelAfterUnpackedPieces&) = delete;
};

}  // namespace zenvar::testing
