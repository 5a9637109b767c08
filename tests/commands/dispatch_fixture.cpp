/*
 * Gives the command tests a dispatcher with recorders around it, so they can send a command and
 * inspect its answer, its events and its requests to the core. QueueFixture leaves the receiving
 * end of the queue to the test, while LoopFixture runs a core loop over a temporary data folder.
 * Answers pass through a resolver that checks their form and then land in an AnswerBox, which a
 * test waits on. Events are checked and recorded in a similar way by RecordingEmitter.
 */
#include "commands/dispatch_fixture.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "commands/interface_shapes.h"
#include "commands/shape_check.h"
#include "core/app.h"

namespace zenvar::testing {
namespace {

constexpr auto kCoreTurnLimit = std::chrono::seconds(30);
// Far beyond any answer of these tests, even on a busy machine, and below the suite's time-out.
constexpr auto kAnswerHangGuard = std::chrono::seconds(120);

// Adds a store only when the caller did not bring one, so a test can prepare its own. Has to run
// before the states are moved into the dispatcher.
PerformancePlanStore& performance_plans_of(ManagedStates& states) {
  if (states.find<PerformancePlanStore>() == nullptr) states.manage(PerformancePlanStore{});
  return *states.find<PerformancePlanStore>();
}

// Notes the thread that resolves the call, so a test can tell where a command was answered. It
// keeps only a reference, so the box has to outlive it.
class RecordingResolver final : public InvocationResolver {
 public:
  explicit RecordingResolver(AnswerBox& box) : box_(box) {}
  void succeed(std::string json) override { box_.record({true, std::move(json), std::this_thread::get_id()}); }
  void fail(std::string json) override { box_.record({false, std::move(json), std::this_thread::get_id()}); }

 private:
  AnswerBox& box_;
};

// Every success of a named command must have the form that the command table declares, which is
// the form the interface's types are made from.
class CheckingResolver final : public InvocationResolver {
 public:
  CheckingResolver(std::string command, std::unique_ptr<InvocationResolver> inner)
      : command_(std::move(command)), inner_(std::move(inner)) {}
  void succeed(std::string json) override {
    // Names outside the table have no declared form to compare with, so their answers pass
    // unchecked.
    if (find_command(command_) != nullptr) {
      if (auto wrong = reply_mismatch(command_, json)) ADD_FAILURE() << command_ << " answered " << *wrong;
    }
    // Passed on even after a mismatch: ADD_FAILURE does not stop the test, and without the answer
    // the waiting side would run into its time limit.
    inner_->succeed(std::move(json));
  }
  void fail(std::string json) override { inner_->fail(std::move(json)); }

 private:
  std::string command_;
  std::unique_ptr<InvocationResolver> inner_;
};

bool is_declared_event(std::string_view event) {
  return std::ranges::any_of(event_table(), [&](const EventEntry& entry) { return entry.name == event; });
}

}  // namespace

// A failure is sent as a JSON string, and parsing takes off its quotes and escapes. For a success
// the marked text is returned instead, so a comparison fails and shows what was answered.
std::string RecordedAnswer::failure() const {
  if (succeeded) return "<success: " + json + ">";
  return nlohmann::json::parse(json).get<std::string>();
}

std::unique_ptr<InvocationResolver> AnswerBox::resolver() { return std::make_unique<RecordingResolver>(*this); }

// Returns a copy of everything received so far, which may be more than asked for, in order of
// arrival and not of dispatch. Answers that came before the call count, because the condition is
// tested before sleeping.
std::vector<RecordedAnswer> AnswerBox::wait_for(std::size_t count) {
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, kAnswerHangGuard, [&] { return answers_.size() >= count; })) {
    throw std::runtime_error("waited " + std::to_string(kAnswerHangGuard.count()) + " s for answer " +
                             std::to_string(count) + "; " + std::to_string(answers_.size()) + " came");
  }
  return answers_;
}

std::vector<RecordedAnswer> AnswerBox::answers() {
  std::lock_guard lock(mutex_);
  return answers_;
}

// Notifies while still holding the lock. The box is often a local of the waiting function, which
// could otherwise wake, return and destroy the condition variable before it is notified.
void AnswerBox::record(RecordedAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(answer));
  changed_.notify_all();
}

Invocation make_invocation(std::string command, std::string arguments, std::unique_ptr<InvocationResolver> resolver,
                           ArgumentAllowance page) {
  // Copies the name into the checker first, because the next line moves it into the invocation.
  auto checked = std::make_unique<CheckingResolver>(command, std::move(resolver));
  return Invocation{std::move(command), JsonArguments{std::move(arguments)}, std::move(checked), std::move(page)};
}

void RecordingEmitter::emit(std::string_view event, std::string payload) {
  // Events missing from the event table are recorded without a check, since no payload form is
  // declared for them.
  if (is_declared_event(event)) {
    if (auto wrong = payload_mismatch(event, payload)) ADD_FAILURE() << event << " carried " << *wrong;
  }
  std::lock_guard lock(mutex_);
  events_.emplace_back(event, std::move(payload));
  changed_.notify_all();
}

std::vector<std::string> RecordingEmitter::events() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const auto& [name, payload] : events_) names.push_back(name);
  return names;
}

std::vector<std::string> RecordingEmitter::payloads(std::string_view event) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> found;
  for (const auto& [name, payload] : events_) {
    if (name == event) found.push_back(payload);
  }
  return found;
}

// Gives the payload of the first event with that name, even one emitted before the call. The
// search is repeated after waking because a growing vector invalidates earlier iterators.
std::string RecordingEmitter::wait_for(std::string_view event) {
  std::unique_lock lock(mutex_);
  const auto named = [&] { return std::ranges::find(events_, event, &std::pair<std::string, std::string>::first); };
  changed_.wait(lock, [&] { return named() != events_.end(); });
  return named()->second;
}

// The sending side goes into the states and the receiving side stays here, so no request is
// answered until the test takes it.
QueueFixture::QueueFixture(ManagedStates states) {
  auto [service, queue] = make_core_queue();
  receiver.emplace(std::move(queue));
  states.manage(std::move(service));
  performance_plans_of(states);
  dispatcher = make_command_dispatcher(std::move(states), emitter).value();
}

// Returns without waiting; the answer arrives later in the shared box.
void QueueFixture::dispatch(const std::string& command, const std::string& arguments) {
  ASSERT_TRUE(dispatcher->dispatch(make_invocation(command, arguments, answers.resolver(), page))) << command;
}

// Anything but a request, such as the time running out, becomes an exception, so a test does not
// go on with an empty request.
CoreRequest QueueFixture::take_request() {
  auto received = receiver->receive_for(kCoreTurnLimit);
  auto* request = std::get_if<CoreRequest>(&received);
  if (request == nullptr) throw std::runtime_error("no request reached the core");
  return std::move(*request);
}

// Looks without waiting. A request that is there is taken out by the look, so only a true result
// leaves the queue as it was.
bool QueueFixture::queue_is_empty() {
  return std::holds_alternative<CoreQueueReceiver::TimedOut>(receiver->receive_for(std::chrono::milliseconds(0)));
}

void expect_relays(std::span<const RelayCase> cases) {
  // One fixture serves all cases, and each is answered before the next is sent, so the answer to
  // case i is at position i.
  QueueFixture core;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const RelayCase& c = cases[i];
    SCOPED_TRACE(c.command + " " + c.arguments);
    core.dispatch(c.command, c.arguments);
    CoreRequest request = core.take_request();
    EXPECT_EQ(request.command.index(), c.request);
    c.check_payload(request.command);
    StateReply reply;
    // The command's own name serves as the status, so an answer carrying another case's reply
    // would be noticed.
    reply.state.status = c.command;
    (void)std::move(request.reply).send(reply);
    const auto answer = core.answers.wait_for(i + 1)[i];
    ASSERT_TRUE(answer.succeeded) << answer.json;
    const auto json = nlohmann::json::parse(answer.json);
    EXPECT_EQ(json["state"]["status"], c.command);
    EXPECT_TRUE(json["news"].is_null());
  }
}

// The environment variable is set in the initializer list, ahead of the load in the body, so the
// data folder is already redirected by then.
LoopFixture::LoopFixture(std::optional<std::string> prepare_failure, ManagedStates states)
    : data_dir("ZENVARLAUNCHER_DATA_DIR", data.path().string()) {
  // Has to be set before load_app() below, which is handed these neighbours.
  if (prepare_failure) neighbours.prepare_result = fail(*prepare_failure);
  auto [service, receiver] = make_core_queue();
  loop.emplace(std::move(receiver), *emitter, load_app(data.path(), neighbours));
  states.manage(std::move(service));
  // The pointer is used after the states have moved into the dispatcher, so it relies on the store
  // keeping its address through that move.
  performance_plans = &performance_plans_of(states);
  dispatcher = make_command_dispatcher(std::move(states), emitter).value();
}

// Puts a plan straight into the store the commands use and returns its id as text, ready to be
// passed as an argument.
std::string LoopFixture::store_performance_plan(const std::string& minecraft_version) {
  return zenvar::store_performance_plan(*performance_plans, PerformancePlan{.minecraft_version = minecraft_version})
      .value()
      .plan_id.to_string();
}

// The loop takes its turns on the calling thread, between sending the command and waiting for the
// answer. core_requests has to match what the command asks of the core: with too few turns a
// request stays unanswered and the wait ends in an exception.
RecordedAnswer LoopFixture::call(const std::string& command, const std::string& arguments, int core_requests) {
  AnswerBox box;
  EXPECT_TRUE(dispatcher->dispatch(make_invocation(command, arguments, box.resolver()))) << command;
  for (int i = 0; i < core_requests; ++i) loop->turn(kCoreTurnLimit);
  return box.wait();
}

// For commands that answer without the core. The loop gets no turn here, so one that did wait for
// the core would run into the time limit.
RecordedAnswer LoopFixture::call_without_core(const std::string& command, const std::string& arguments) {
  AnswerBox box;
  EXPECT_TRUE(dispatcher->dispatch(make_invocation(command, arguments, box.resolver()))) << command;
  return box.wait();
}

}  // namespace zenvar::testing
