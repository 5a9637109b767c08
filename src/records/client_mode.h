#pragma once

// The client-mode flag: one process-wide value that start-up, the appearance commands and the
// chat presence share.

#include <atomic>

namespace zenvar {

// True while the launcher starts in, or was last switched to, the client mod's interface. Set
// at set-up and whenever the appearance preferences are saved; the chat presence reads it to
// choose the application identity it shows. A lone flag: no other data is ordered against it.
inline std::atomic<bool> ZCLIENT_INTERFACE{false};

}  // namespace zenvar
