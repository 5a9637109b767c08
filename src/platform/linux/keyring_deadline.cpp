/*
 * Gives the keyring deadline as the fixed kKeyringDeadline, consulting nothing at run time.
 */
#include "platform/credential_store.h"

namespace zenvar::platform {

std::chrono::milliseconds keyring_deadline() { return kKeyringDeadline; }

}  // namespace zenvar::platform
