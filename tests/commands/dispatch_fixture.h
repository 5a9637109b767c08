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
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

#include "commands/dispatcher.h"
#include "core/core_loop.h"
#include "core/core_queue.h"
#include "core/fake_neighbours.h"
#include "mods/performance_plan_store.h"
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
  // Waits until `count` answers have come. A wait of more than two minutes throws, naming how many
  // came, so that an answer that never comes fails its test rather than hanging it.
  std::vector<RecordedAnswer> wait_for(std::size_t count);
  RecordedAnswer wait() { return wait_for(1).front(); }
  std::vector<RecordedAnswer> answers();
  void record(RecordedAnswer answer);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<RecordedAnswer> answers_;
};

// A call of a page with the given allowance of large arguments (one of its own when none is given).
Invocation make_invocation(std::string command, std::string arguments, std::unique_ptr<InvocationResolver> resolver,
                           ArgumentAllowance page = {});

class RecordingEmitter final : public EventEmitter {
 public:
  void emit(std::string_view event, std::string payload) override;
  std::vector<std::string> events();
  // The payloads of every event of that name, in the order emitted.
  std::vector<std::string> payloads(std::string_view event);
  // Waits (without a limit) for the first event of that name and gives its payload.
  std::string wait_for(std::string_view event);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<std::string, std::string>> events_;
};

// A dispatcher whose core is a bare queue: the test receives each request and answers it. The
// core's handle joins the test's own managed states, with an empty performance-plan store when
// they hold none, as the launcher registers one.
struct QueueFixture {
  explicit QueueFixture(ManagedStates states = {});
  // Dispatches and, for a command that reaches the core, takes its request.
  void dispatch(const std::string& command, const std::string& arguments = "{}");
  CoreRequest take_request();
  // True when no request is waiting in the queue.
  bool queue_is_empty();

  AnswerBox answers;
  // The calls dispatched here come from one page.
  ArgumentAllowance page;
  std::optional<CoreQueueReceiver> receiver;
  std::shared_ptr<RecordingEmitter> emitter = std::make_shared<RecordingEmitter>();
  std::unique_ptr<CommandDispatcher> dispatcher;
};

// A command that only relays: how it is called, and the request the core must receive.
struct RelayCase {
  std::string command;
  std::string arguments;
  std::size_t request;  // the request's alternative in Command
  std::function<void(const Command&)> check_payload = [](const Command&) {};
};

// The alternative of Command that holds a Request.
template <class Request, std::size_t Index = 0>
constexpr std::size_t request_index() {
  if constexpr (std::is_same_v<std::variant_alternative_t<Index, Command>, Request>) {
    return Index;
  } else {
    return request_index<Request, Index + 1>();
  }
}

// Dispatches the cases one after the other on a fresh queue fixture; checks the request each one
// sends, answers it with a snapshot whose status is the command's name, and checks that the
// command answers that reply, with news null.
void expect_relays(std::span<const RelayCase> cases);

// A dispatcher on a real core loop over a temporary data folder, which is also the folder the
// environment names; the test turns the loop itself.
struct LoopFixture {
  // `prepare` fails the data folder's preparation, so the records count as failed to load. The
  // core's handle joins the test's own managed states, with an empty performance-plan store when
  // they hold none.
  explicit LoopFixture(std::optional<std::string> prepare_failure = std::nullopt, ManagedStates states = {});
  // Dispatches, lets the core handle the requests the command sends (one by default), and gives
  // the answer.
  RecordedAnswer call(const std::string& command, const std::string& arguments = "{}", int core_requests = 1);
  // Dispatches a command that must answer without asking the core.
  RecordedAnswer call_without_core(const std::string& command, const std::string& arguments = "{}");

  App& app() { return loop->app(); }

  // Stores a plan as preview_performance_pack would, and gives its id as the interface sends it.
  std::string store_performance_plan(const std::string& minecraft_version);

  TempDir data;
  ScopedEnv data_dir;
  FakeNeighbours neighbours;
  std::shared_ptr<RecordingEmitter> emitter = std::make_shared<RecordingEmitter>();
  std::optional<CoreLoop> loop;
  PerformancePlanStore* performance_plans = nullptr;  // managed by the dispatcher
  std::unique_ptr<CommandDispatcher> dispatcher;
};

}  // namespace zenvar::testing
