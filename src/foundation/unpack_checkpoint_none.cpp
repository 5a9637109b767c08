/*
 * Gives the unpackers' checkpoint an empty body that ignores the cancel flag.
 */
#include "foundation/unpack_checkpoint.h"

namespace zenvar {

void pass_unpack_checkpoint(const std::atomic<bool>&) {}

}  // namespace zenvar
