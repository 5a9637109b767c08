/*
 * Decides from environment variables and one stat call whether a session bus is already there, and
 * runs the timer thread behind each Deadline. The timer and passed() share passed_ under mutex_,
 * and the destructor stops and joins the timer before the members it uses are destroyed.
 */
#include "platform/linux/session_bus.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

namespace zenvar::platform {
namespace {

// An address is a list of transports separated by ";", which GLib tries in turn.
bool names_autolaunch(std::string_view address) {
  // For "unix:path=/a;autolaunch:" the first part ends at index 12 and the second, from 13,
  // matches. After the last part, find's npos is cut to the size, so start moves past it and the
  // loop ends.
  for (std::size_t start = 0; start <= address.size();) {
    const std::size_t end = std::min(address.find(';', start), address.size());
    if (address.substr(start, end - start).starts_with("autolaunch:")) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool session_bus_usable() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr) {
    return *address != '\0' && !names_autolaunch(address);
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  struct stat socket_status {};
  return ::stat((std::string(runtime) + "/bus").c_str(), &socket_status) == 0 && S_ISSOCK(socket_status.st_mode);
}

Deadline::Deadline(std::chrono::milliseconds limit)
    : cancellable_(g_cancellable_new()), timer_([this, limit](std::stop_token stop) {
        std::unique_lock lock(mutex_);
        // The predicate stays false, so the wait returns false both at the limit and on a stop
        // request; the second test tells them apart, and a Deadline destroyed early cancels
        // nothing.
        if (!woken_.wait_for(lock, stop, limit, [] { return false; }) && !stop.stop_requested()) {
          passed_ = true;
          g_cancellable_cancel(cancellable_.get());
        }
      }) {}

Deadline::~Deadline() {
  timer_.request_stop();
  timer_.join();
}

bool Deadline::passed() const {
  std::lock_guard lock(mutex_);
  return passed_;
}

}  // namespace zenvar::platform
