/*
 * Exercises the command dispatcher and the task runtime: which thread answers a call, which names
 * are taken, in what order states and arguments are read, how large arguments are bounded, and how
 * exceptions become failures. Calls go in through dispatch with a resolver from an AnswerBox,
 * whose answers are then read back by their order of arrival. Where a command needs the core,
 * QueueFixture stands in for it, and a request stays pending until the test sends its reply. The
 * TaskRuntime tests bypass the dispatcher and start small coroutines on a one-worker runtime.
 */
#include "commands/dispatcher.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <latch>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "commands/blocking_job.h"
#include "commands/call_bounds.h"
#include "commands/command_task.h"
#include "commands/dispatch_fixture.h"
#include "commands/system_memory_command.h"
#include "commands/test_hook_commands.h"

namespace zenvar {
namespace {

using testing::AnswerBox;
using testing::make_invocation;
using testing::QueueFixture;

TEST(Dispatcher, SynchronousCommandsAnswerBeforeDispatchReturnsAndAsynchronousOnesLater) {
  AnswerBox box;
  auto dispatcher = make_command_dispatcher(ManagedStates{}, nullptr).value();
  ASSERT_TRUE(dispatcher->dispatch(make_invocation("system_memory", "{}", box.resolver())));
  auto answers = box.answers();
  // No wait comes before this: the answer has to be in the box by the time dispatch returns, and
  // the thread check below shows that it was given on the calling thread.
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].thread, std::this_thread::get_id());
  ASSERT_TRUE(answers[0].succeeded);
  const auto memory = nlohmann::json::parse(answers[0].json);
  // Null is accepted because a machine may give no figures; otherwise the object holds total_mb
  // and one other key.
  EXPECT_TRUE(memory.is_null() || (memory["total_mb"].is_number_unsigned() && memory.size() == 2));

  // Commands that were once synchronous but read or write the data folder answer from a task.
  ASSERT_TRUE(dispatcher->dispatch(make_invocation("mods_search", "{}", box.resolver())));
  ASSERT_TRUE(dispatcher->dispatch(make_invocation("zclient_select_version", R"({"version":"1.19"})", box.resolver())));
  answers = box.wait_for(3);
  // Index 0 is the synchronous answer from above, so only the two later ones must come from
  // another thread.
  for (std::size_t i = 1; i < 3; ++i) EXPECT_NE(answers[i].thread, std::this_thread::get_id());
  // The two tasks may finish in either order, so their failures are compared as a set.
  std::set<std::string> failures{answers[1].failure(), answers[2].failure()};
  EXPECT_EQ(failures, (std::set<std::string>{
                          "invalid args `search` for command `mods_search`: command mods_search missing required key search",
                          "ZClient bu Minecraft sürümünü desteklemiyor."}));

  // Destroying the dispatcher must not add a second answer for calls already answered, so the
  // count stays at three.
  dispatcher.reset();
  EXPECT_EQ(box.answers().size(), 3u);
}

TEST(Dispatcher, AnUnknownNameIsLeftUnansweredForTheWindow) {
  AnswerBox box;
  auto dispatcher = make_command_dispatcher(ManagedStates{}, nullptr).value();
  // Near misses of get_state: another case, a trailing space, a missing last letter; then a
  // foreign name and the empty one. Names match exactly or not at all.
  for (const std::string name : {"get_State", "get_state ", "get_stat", "nonsense", ""}) {
    EXPECT_FALSE(dispatcher->dispatch(make_invocation(name, "{}", box.resolver()))) << name;
  }
  // The refused calls' resolvers must stay silent even after the dispatcher is gone, since a false
  // return leaves the answer to the caller.
  dispatcher.reset();
  EXPECT_TRUE(box.answers().empty());
}

TEST(Dispatcher, ATestExecutablesOwnCommandsAreDispatchedBesideTheProgramsOnly) {
  AnswerBox box;
  // Without the extra command list the hook's name is as unknown as any other.
  auto plain = make_command_dispatcher(ManagedStates{}, nullptr).value();
  EXPECT_FALSE(plain->dispatch(make_invocation("test_hold_answer", R"({"milliseconds":0,"bytes":1})", box.resolver())));
  auto dispatcher = make_command_dispatcher(ManagedStates{}, nullptr, test_hook_commands()).value();
  EXPECT_FALSE(dispatcher->dispatch(make_invocation("test_hold_answe", "{}", box.resolver())));
  // Two calls within the bounds, two that exceed one bound by exactly one (120001 ms, 1048577
  // bytes), and one without its milliseconds key.
  const char* const calls[] = {R"({"milliseconds":0,"bytes":3})", R"({"milliseconds":1,"bytes":0})",
                               R"({"milliseconds":120001,"bytes":1})", R"({"milliseconds":0,"bytes":1048577})",
                               R"({"bytes":1})"};
  // One call at a time, each waited for by its place in the answers: counting what has arrived
  // after the dispatch could count the answer it is about to wait for.
  for (std::size_t index = 0; index < std::size(calls); ++index) {
    ASSERT_TRUE(dispatcher->dispatch(make_invocation("test_hold_answer", calls[index], box.resolver()))) << calls[index];
    box.wait_for(index + 1);
  }
  // Answered before dispatch returns, so the sixth answer can be read below without waiting.
  ASSERT_TRUE(dispatcher->dispatch(make_invocation("system_memory", "{}", box.resolver())));
  const auto answers = box.answers();
  ASSERT_EQ(answers.size(), 6u);
  EXPECT_EQ(answers[0].json, R"("hhh")");
  EXPECT_EQ(answers[1].json, R"("")");
  const std::string bound = "test_hold_answer holds at most 120000 ms and answers at most 1048576 bytes";
  EXPECT_EQ(answers[2].failure(), bound);
  EXPECT_EQ(answers[3].failure(), bound);
  EXPECT_EQ(answers[4].failure(),
            "invalid args `milliseconds` for command `test_hold_answer`: command test_hold_answer missing required key "
            "milliseconds");
  EXPECT_TRUE(answers[5].succeeded);

  // A call held for the longest time is counted while it waits, and answers once released.
  const auto held = [&](const char* arguments) {
    // The counting calls get a box of their own, so that they don't shift the places of the
    // answers in the outer box.
    AnswerBox count;
    EXPECT_TRUE(dispatcher->dispatch(make_invocation("test_held_answers", arguments, count.resolver())));
    return count.wait().json;
  };
  // Dispatch returns before the task is sure to be holding its answer, hence the polling below
  // until the count reads 1. Releasing at once could find nothing to release and leave the call
  // held for the full 120000 ms.
  ASSERT_TRUE(dispatcher->dispatch(make_invocation("test_hold_answer", R"({"milliseconds":120000,"bytes":2})", box.resolver())));
  while (held(R"({"release":false})") != "1") std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The releasing call answers how many calls were held when it came; the next count must be 0.
  EXPECT_EQ(held(R"({"release":true})"), "1");
  // Seventh in the box: five hook calls and system_memory came before it.
  EXPECT_EQ(box.wait_for(7).back().json, R"("hh")");
  EXPECT_EQ(held(R"({"release":false})"), "0");
}

TEST(Dispatcher, StatesAreReadBeforeArgumentsAndTheFirstFailureAnswersOnce) {
  AnswerBox box;
  auto dispatcher = make_command_dispatcher(ManagedStates{}, nullptr).value();
  // This call lacks both the managed state and the name argument. Only the order of the checks
  // decides which failure is reported, and it must be the state's.
  ASSERT_TRUE(dispatcher->dispatch(make_invocation("add_local_account", "{}", box.resolver())));
  EXPECT_EQ(box.wait().failure(),
            "state not managed for field `state` on command `add_local_account`. You must call `.manage()` before "
            "using this command");
  dispatcher.reset();
  EXPECT_EQ(box.answers().size(), 1u);

  // The fixture manages the core's handle, so the state check passes and the arguments are
  // reached.
  QueueFixture core;
  core.dispatch("add_local_account", R"({"name":null})");
  EXPECT_EQ(core.answers.wait().failure(),
            "invalid args `name` for command `add_local_account`: invalid type: null, expected a string");
  // Sent straight to the dispatcher because the fixture's dispatch takes only JSON text, not a
  // bytes payload.
  core.dispatcher->dispatch(Invocation{"add_local_account", ByteArguments{{1, 2}}, core.answers.resolver()});
  EXPECT_EQ(core.answers.wait_for(2)[1].failure(),
            "invalid args `name` for command `add_local_account`: command add_local_account expected a value for key "
            "name but the IPC call used a bytes payload");
  EXPECT_TRUE(core.queue_is_empty());
}

TEST(Dispatcher, ACommandWithoutArgumentsNeverReadsThem) {
  QueueFixture core;
  // Ten thousand nested arrays, and below a lone 0xff byte that is no JSON: a handler that touched
  // its arguments would have to cope with either, yet both calls must succeed.
  const std::string deep = R"({"x":)" + std::string(10'000, '[') + std::string(10'000, ']') + "}";
  core.dispatch("get_state", deep);
  core.dispatcher->dispatch(Invocation{"cancel_operation", ByteArguments{{0xff}}, core.answers.resolver()});
  // Neither command can answer until its request has a reply, so both requests are taken and
  // answered before the wait.
  for (int i = 0; i < 2; ++i) {
    CoreRequest request = core.take_request();
    (void)std::move(request.reply).send(StateReply{});
  }
  for (const auto& answer : core.answers.wait_for(2)) EXPECT_TRUE(answer.succeeded) << answer.json;
}

TEST(Dispatcher, ArgumentsBeyondTheBoundsAreRefusedBeforeAnyHandlerRuns) {
  // Arguments of exactly `size` bytes.
  const auto padded = [](std::size_t size) { return R"({"pad":")" + std::string(size - 10, 'x') + R"("})"; };
  QueueFixture core;
  // One byte over the bound: 8388608 + 1 = 8388609, the size the refusal names. The JSON around
  // the padding takes 10 bytes, which is why padded subtracts 10.
  core.dispatch("get_state", padded(kMaxArgumentBytes + 1));
  core.dispatcher->dispatch(
      Invocation{"cancel_operation", ByteArguments{std::vector<std::uint8_t>(kMaxArgumentBytes + 1)}, core.answers.resolver()});
  auto answers = core.answers.wait_for(2);
  EXPECT_EQ(answers[0].failure(), oversized_arguments_text("get_state", 8388609));
  EXPECT_EQ(answers[1].failure(), oversized_arguments_text("cancel_operation", 8388609));
  EXPECT_TRUE(core.queue_is_empty());

  // Two calls with the largest arguments wait for the core: one more large call is refused, the
  // small ones still pass.
  core.dispatch("get_state", padded(kMaxArgumentBytes));
  core.dispatch("get_state", padded(kMaxArgumentBytes));
  // Both requests are taken but left unanswered, which keeps their calls open and their 2 x
  // 8388608 = 16777216 bytes held.
  CoreRequest first = core.take_request();
  CoreRequest second = core.take_request();
  // 65537 bytes is one more than a small call may have, so it counts against the allowance, which
  // is already full.
  core.dispatch("get_state", padded(kSmallArgumentBytes + 1));
  EXPECT_EQ(core.answers.wait_for(3)[2].failure(),
            held_arguments_text("get_state", 16777216, 65537));
  core.dispatch("get_state", padded(kSmallArgumentBytes));
  CoreRequest small = core.take_request();
  // A new page (the old one reloaded, or back after a crash) holds none of the old page's
  // allowance, while the old page's calls still hold theirs.
  ArgumentAllowance new_page;
  // The allowance is passed by value, yet new_page.held() below shows the call's bytes, so copies
  // share one count.
  ASSERT_TRUE(core.dispatcher->dispatch(
      make_invocation("get_state", padded(kMaxArgumentBytes), core.answers.resolver(), new_page)));
  CoreRequest on_the_new_page = core.take_request();
  EXPECT_EQ(new_page.held(), kMaxArgumentBytes);
  // The small call is still pending here, but the old page holds no more than the two large ones
  // brought: small arguments aren't counted.
  EXPECT_EQ(core.page.held(), kHeldArgumentBytes);
  for (CoreRequest* request : {&first, &second, &small, &on_the_new_page}) {
    (void)std::move(request->reply).send(StateReply{});
  }
  // Three refusals and four replies make seven; the refusals came first, so places 3 to 6 must be
  // successes.
  answers = core.answers.wait_for(7);
  for (std::size_t i = 3; i < 7; ++i) EXPECT_TRUE(answers[i].succeeded) << answers[i].json;
}

// A wrong-typed value, a key that is not the record's, or a name that is no variant, however long,
// comes back by its first hundred characters: the refusal never repeats an argument whole.
TEST(Dispatcher, ARefusedArgumentIsShownByItsFirstCharactersOnly) {
  const std::string hundred(100, 'x');
  // The text is 100 bytes short of the largest arguments, leaving room for the JSON around it. The
  // size bound therefore lets the call through, and the refusal comes from reading the argument.
  const std::string long_text = hundred + std::string(kMaxArgumentBytes - 200, 'y');
  // Each ğ is two bytes in UTF-8, so the 150 letters take 300 bytes and the first hundred end at
  // byte 200. A cut by bytes would keep only fifty.
  const std::string g_breves = [] {
    std::string text;
    for (int i = 0; i < 150; ++i) text += "ğ";
    return text;
  }();
  struct Case {
    std::string command;
    std::string arguments;
    std::string refusal;
  };
  // The text of exactly a hundred characters comes back without an ellipsis; the longer ones are
  // cut after the hundredth and end in one.
  const Case cases[] = {
      {"get_news", R"({"refresh":")" + long_text + R"("})",
       "invalid args `refresh` for command `get_news`: invalid type: string \"" + hundred + "…\", expected a boolean"},
      {"get_news", R"({"refresh":")" + hundred + R"("})",
       "invalid args `refresh` for command `get_news`: invalid type: string \"" + hundred + "\", expected a boolean"},
      // Characters, never a cut sequence.
      {"get_news", R"({"refresh":")" + g_breves + R"("})",
       "invalid args `refresh` for command `get_news`: invalid type: string \"" + g_breves.substr(0, 200) +
           "…\", expected a boolean"},
      {"open_folder", R"({"target":")" + long_text + R"("})",
       "invalid args `target` for command `open_folder`: unknown variant `" + hundred +
           "…`, expected one of `root`, `shared`, `profile`, `mods`, `shaderpacks`, `schematics`, `saves`, "
           "`resourcepacks`, `screenshots`, `logs`, `config`, `backups`, `zclient`"},
      {"save_settings", R"({"settings":{")" + long_text + R"(":1}})",
       "invalid args `settings` for command `save_settings`: unknown field `" + hundred +
           "…`, expected one of `microsoft_client_id`, `discord_client_id`, `java_path`, `memory_mb`"},
  };
  QueueFixture core;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // A fresh box for each case, so wait() can't return the answer of an earlier one.
    AnswerBox box;
    ASSERT_TRUE(core.dispatcher->dispatch(make_invocation(c.command, c.arguments, box.resolver())));
    EXPECT_EQ(box.wait().failure(), c.refusal);
  }
  EXPECT_TRUE(core.queue_is_empty());
}

TEST(SystemMemory, AnswersWholeMebibytesOrNull) {
  using MemoryAnswer = CommandReply<std::optional<SystemMemory>>;
  // Zero available memory stays a number; only the absence of a reading becomes null.
  EXPECT_EQ(reply_text(MemoryAnswer(SystemMemory{16384, 0})), R"({"total_mb":16384,"available_mb":0})");
  EXPECT_EQ(reply_text(MemoryAnswer(std::nullopt)), "null");
}

// Tasks of the runtime itself, as command handlers would write them.
CommandTask<std::nullptr_t> blocking_job_that_throws(CommandCall) {
  // The exception is thrown inside the blocking job and arrives here as the error of the awaited
  // result; it doesn't unwind through this coroutine.
  Result<int> outcome = co_await run_blocking([]() -> int { throw std::runtime_error("disk yok"); });
  if (!outcome) co_return answer_failure(outcome.error());
  co_return nullptr;
}

CommandTask<std::nullptr_t> blocking_job_that_throws_a_number(CommandCall) {
  // An int carries no message, so the description ends after "panicked".
  Status outcome = co_await run_blocking([] { throw 42; });
  if (!outcome) co_return answer_failure(outcome.error());
  co_return nullptr;
}

// The co_return after the throw is never reached, but it makes the function a coroutine. Without
// it the exception would leave the call itself, before start could hand it to the runtime.
CommandTask<std::nullptr_t> task_that_throws(CommandCall) {
  throw std::logic_error("beklenmedik");
  co_return nullptr;
}

CommandTask<std::string> blocking_job_with_a_result(CommandCall) {
  // A failure the job returns, rather than throws, passes through with its own text and no task
  // number.
  Result<std::string> outcome = co_await run_blocking([]() -> Result<std::string> { return fail("ağ kapalı"); });
  if (!outcome) co_return answer_failure(outcome.error());
  co_return *outcome;
}


// The numbers in the messages follow from one count shared by tasks and blocking jobs: the first
// task is 1 and its job 2, the second 3 and 4, and the third task, which throws by itself, is 5.
// Starting anything else in between would change them.
TEST(TaskRuntime, AThrowingTaskOrBlockingJobIsAnsweredWithTheRuntimesDescription) {
  const ManagedStates states;
  AnswerBox first, second, third, fourth;
  {
    // The inner scope ends the runtime before the answers are counted, so a second answer given
    // during shutdown would be noticed.
    TaskRuntime runtime(1);
    const auto call = [&] { return CommandCall("test_command", JsonArguments{"{}"}, states, nullptr); };
    blocking_job_that_throws(call()).start(runtime, first.resolver());
    EXPECT_EQ(first.wait().failure(), "task 2 panicked with message disk yok");
    blocking_job_that_throws_a_number(call()).start(runtime, second.resolver());
    EXPECT_EQ(second.wait().failure(), "task 4 panicked");
    task_that_throws(call()).start(runtime, third.resolver());
    EXPECT_EQ(third.wait().failure(), "task 5 panicked with message beklenmedik");
    blocking_job_with_a_result(call()).start(runtime, fourth.resolver());
    EXPECT_EQ(fourth.wait().failure(), "ağ kapalı");
  }
  for (AnswerBox* box : {&first, &second, &third, &fourth}) EXPECT_EQ(box->answers().size(), 1u);
}

// Eight blocking jobs that can only end together: they run side by side on the blocking pool,
// while the one worker stays free to start the tasks that wait for them.
CommandTask<std::nullptr_t> wait_for_all(CommandCall, std::latch* all) {
  // Blocks its thread until the latch has counted all eight arrivals.
  Status outcome = co_await run_blocking([all] { all->arrive_and_wait(); });
  if (!outcome) co_return answer_failure(outcome.error());
  co_return nullptr;
}

TEST(TaskRuntime, WaitingTasksHoldNoWorker) {
  const ManagedStates states;
  // With fewer than eight jobs running at once the latch would never open. It is declared before
  // the runtime because the jobs keep a pointer to it.
  std::latch all(8);
  AnswerBox box;
  {
    TaskRuntime runtime(1);
    for (int i = 0; i < 8; ++i) {
      wait_for_all(CommandCall("test_command", JsonArguments{"{}"}, states, nullptr), &all)
          .start(runtime, box.resolver());
    }
    // Waiting inside the scope lets the tasks finish while the runtime still exists.
    for (const auto& answer : box.wait_for(8)) EXPECT_EQ(answer.json, "null");
  }
}

}  // namespace
}  // namespace zenvar
