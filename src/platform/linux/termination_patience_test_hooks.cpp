/*
 * Asks the environment for the termination patience in milliseconds, passing kTerminationPatience
 * along with the variable's name.
 */
#include "platform/linux/milliseconds_from_environment.h"
#include "platform/termination_watch.h"

namespace zenvar::platform {

std::chrono::milliseconds termination_patience() {
  return milliseconds_from_environment("ZENVARLAUNCHER_TEST_TERMINATION_PATIENCE_MS", kTerminationPatience);
}

}  // namespace zenvar::platform
