#pragma once

// The events of the core and the commands on their way to the page: emitted from any thread,
// carried to the event loop, and handed there to the window's bridge in the order they came.
// Events emitted before the window exists are dropped: no page listens yet.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/event_emitter.h"
#include "window/command_bridge.h"

namespace zenvar {

class WindowEvents final : public EventEmitter, public std::enable_shared_from_this<WindowEvents> {
 public:
  // Runs a task on the event loop's thread, after the tasks posted before it.
  using Poster = std::function<void(std::function<void()>)>;

  explicit WindowEvents(Poster post);

  // On the event loop's thread, once the window is open.
  void attach(CommandBridge& bridge) { bridge_ = &bridge; }

  void emit(std::string_view event, std::string payload) override;

 private:
  Poster post_;
  CommandBridge* bridge_ = nullptr;  // touched on the event loop's thread only
};

}  // namespace zenvar
