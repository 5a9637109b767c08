#pragma once

#include <cstddef>
#include <functional>

#include "foundation/error.h"

namespace zenvar::platform {

// Runs `body` on a new thread whose stack holds `stack_bytes`, and waits for it to end. Fails,
// with the system's reason, only when the thread cannot be created.
Status run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> body);

}  // namespace zenvar::platform
