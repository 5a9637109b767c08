/*
 * Reads the keyring deadline from an environment variable, handing over kKeyringDeadline as the
 * default; it defines the same function as keyring_deadline.cpp, so a program links only one of
 * them.
 */
#include "platform/credential_store.h"
#include "platform/linux/milliseconds_from_environment.h"

namespace zenvar::platform {

std::chrono::milliseconds keyring_deadline() {
  return milliseconds_from_environment("ZENVARLAUNCHER_TEST_KEYRING_DEADLINE_MS", kKeyringDeadline);
}

}  // namespace zenvar::platform
