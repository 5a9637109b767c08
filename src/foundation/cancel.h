#pragma once

// How a long operation stops when its cancel flag is raised: with a failure of the Cancelled
// kind, so that whoever handles it tells a cancel from any other failure by its kind, whatever
// the words the player reads.

#include <atomic>
#include <expected>
#include <string>
#include <string_view>

#include "foundation/error.h"

namespace zenvar {

// The message of an operation stopped by its cancel flag, unless it names its own.
inline constexpr std::string_view kCancelledMessage = "İşlem iptal edildi.";

// The failure of an operation stopped by its cancel flag.
inline Error cancelled_error(std::string_view message = kCancelledMessage) {
  return Error(ErrorKind::Cancelled, std::string(message));
}

// Once the flag is set, the cancelled failure, with the operation's own message when it has one.
inline Status check_cancel(const std::atomic<bool>& cancel, std::string_view message = kCancelledMessage) {
  if (cancel.load()) return std::unexpected(cancelled_error(message));
  return {};
}

}  // namespace zenvar
