#pragma once

// Drives the command dispatcher as the window does: an invocation with a resolver that records
// its answers. The core is either a bare queue that the test answers itself, or a real core loop
// whose neighbours only record.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "commands/dispatcher.h"
#include "core/core_loop.h"
#include "core/core_queue.h"
#include "core/fake_neighbours.h"
#include "support/temp_dir.h"

namespace zenvar::testing {

struct RecordedAnswer {
  bool succeeded = false;
  std::string json;
  std::thread::id thread;

  // The failure's message (the JSON string's content), or "<success: json>".
  std::string failure() const;
};

// Collects what the resolvers it hands out were answered, from any thread.
class AnswerBox {
 public:
  std::unique_ptr<InvocationResolver> resolver();
  // Waits (without a limit) until `count` answers have come.
  std::vector<RecordedAnswer> wait_for(std::size_t count);
  RecordedAnswer wait() { return wait_for(1).front(); }
  std::vector<RecordedAnswer> answers();
  void record(RecordedAnswer answer);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<RecordedAnswer> answers_;
};

Invocation make_invocation(std::string command, std::string arguments, std::unique_ptr<InvocationResolver> resolver);

class RecordingEmitter final : public EventEmitter {
 public:
  void emit(std::string_view event, std::string payload) override;
  std::vector<std::string> events();

 private:
  std::mutex mutex_;
  std::vector<std::string> events_;
};

// A dispatcher whose core is a bare queue: the test receives each request and answers it. The
// core's handle joins the test's own managed states.
struct QueueFixture {
  explicit QueueFixture(ManagedStates states = {});
  // Dispatches and, for a command that reaches the core, takes its request.
  void dispatch(const std::string& command, const std::string& arguments = "{}");
  CoreRequest take_request();
  // True when no request is waiting in the queue.
  bool queue_is_empty();

  AnswerBox answers;
  std::optional<CoreQueueReceiver> receiver;
  std::shared_ptr<RecordingEmitter> emitter = std::make_shared<RecordingEmitter>();
  std::unique_ptr<CommandDispatcher> dispatcher;
};

// A dispatcher on a real core loop over a temporary data folder, which is also the folder the
// environment names; the test turns the loop itself.
struct LoopFixture {
  // `prepare` fails the data folder's preparation, so the records count as failed to load. The
  // core's handle joins the test's own managed states.
  explicit LoopFixture(std::optional<std::string> prepare_failure = std::nullopt, ManagedStates states = {});
  // Dispatches, lets the core handle the one request the command sends, and gives the answer.
  RecordedAnswer call(const std::string& command, const std::string& arguments = "{}");
  // Dispatches a command that must answer without asking the core.
  RecordedAnswer call_without_core(const std::string& command, const std::string& arguments = "{}");

  TempDir data;
  ScopedEnv data_dir;
  FakeNeighbours neighbours;
  std::shared_ptr<RecordingEmitter> emitter = std::make_shared<RecordingEmitter>();
  std::optional<CoreLoop> loop;
  std::unique_ptr<CommandDispatcher> dispatcher;
};

}  // namespace zenvar::testing
