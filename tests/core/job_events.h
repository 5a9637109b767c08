#pragma once

// Reading back what a job body sent: the jobs run on the test's own thread, so once the body has
// returned every event it sent is waiting in the channel.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/event_channel.h"
#include "records/core_event.h"

namespace zenvar::testing {

inline std::vector<Event> drain_events(EventReceiver& receiver) {
  std::vector<Event> events;
  while (std::optional<Event> event = receiver.try_receive()) events.push_back(std::move(*event));
  return events;
}

// The events of one kind, in the order they were sent.
template <class Kind>
std::vector<Kind> events_of(const std::vector<Event>& events) {
  std::vector<Kind> found;
  for (const Event& event : events) {
    if (const Kind* kind = std::get_if<Kind>(&event)) found.push_back(*kind);
  }
  return found;
}

inline std::vector<std::string> status_texts(const std::vector<Event>& events) {
  std::vector<std::string> texts;
  for (const event::Status& status : events_of<event::Status>(events)) texts.push_back(status.text);
  return texts;
}

}  // namespace zenvar::testing
