/*
 * Posts each event as a task holding its own texts and a shared owner, so the emitter must live in
 * a shared_ptr.
 */
#include "window/window_events.h"

#include <utility>

namespace zenvar {

WindowEvents::WindowEvents(Poster post) : post_(std::move(post)) {}

void WindowEvents::emit(std::string_view event, std::string payload) {
  post_([self = shared_from_this(), event = std::string(event), payload = std::move(payload)] {
    if (self->bridge_ != nullptr) self->bridge_->deliver(event, payload);
  });
}

}  // namespace zenvar
