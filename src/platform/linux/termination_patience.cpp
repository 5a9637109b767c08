/*
 * Gives the fixed kTerminationPatience as the patience of the termination watch.
 */
#include "platform/termination_watch.h"

namespace zenvar::platform {

std::chrono::milliseconds termination_patience() { return kTerminationPatience; }

}  // namespace zenvar::platform
