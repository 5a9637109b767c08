#pragma once

// The callable through which long operations (the mod jobs, the launch and the installers) report
// their progress: each text becomes one `status` event for the core, which shows a text ending in
// "current / total" as progress.

#include <string>
#include <utility>

#include "core/event_channel.h"
#include "records/core_event.h"

namespace zenvar {

class StatusReporter {
 public:
  explicit StatusReporter(EventSender events) : events_(std::move(events)) {}

  // A failed send means the core has gone; the operation carries on regardless.
  void operator()(const std::string& text) const { events_.send(event::Status{text}); }

 private:
  EventSender events_;
};

inline StatusReporter status_reporter(EventSender events) { return StatusReporter(std::move(events)); }

}  // namespace zenvar
