#include "commands/test_hook_commands.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <tuple>

#include "commands/blocking_job.h"
#include "commands/command_entry.h"
#include "foundation/startup_marks.h"

namespace zenvar {
namespace {

struct HoldAnswerArguments {
  std::uint32_t milliseconds = 0;
  std::uint32_t bytes = 0;
};

struct HeldAnswersArguments {
  bool release = false;
};

constexpr std::uint32_t kLongestHoldMilliseconds = 120'000;
constexpr std::uint32_t kLargestHeldAnswer = 1024 * 1024;

}  // namespace
}  // namespace zenvar

namespace zenvar::json {

template <>
struct RecordTraits<HoldAnswerArguments> : RecordOptions {
  static constexpr std::string_view name = "HoldAnswerArguments";
  static constexpr auto fields = std::make_tuple(field("milliseconds", &HoldAnswerArguments::milliseconds),
                                                 field("bytes", &HoldAnswerArguments::bytes));
};

template <>
struct RecordTraits<HeldAnswersArguments> : RecordOptions {
  static constexpr std::string_view name = "HeldAnswersArguments";
  static constexpr auto fields = std::make_tuple(field("release", &HeldAnswersArguments::release));
};

template <>
struct RecordTraits<StartupMark> : RecordOptions {
  static constexpr std::string_view name = "StartupMark";
  static constexpr auto fields =
      std::make_tuple(field("name", &StartupMark::name), field("at_microseconds", &StartupMark::at_microseconds));
};

}  // namespace zenvar::json

namespace zenvar {

json::Value write_json(const StartupMark& value) { return json::write_record(value); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<StartupMark>) {
  return json::describe_record<StartupMark>(describer);
}

}  // namespace zenvar

namespace zenvar {
namespace {

// The calls held so far, and the releases that end every hold at once.
struct Holds {
  std::mutex mutex;
  std::condition_variable released;
  std::uint64_t releases = 0;
  std::uint32_t held = 0;
};

Holds& holds() {
  static Holds all;
  return all;
}

// The blocking job: the wait holds a thread of the blocking pool, never a worker.
std::string wait_and_fill(HoldAnswerArguments arguments) {
  Holds& all = holds();
  {
    std::unique_lock lock(all.mutex);
    const std::uint64_t releases = all.releases;
    ++all.held;
    all.released.wait_for(lock, std::chrono::milliseconds(arguments.milliseconds),
                          [&] { return all.releases != releases; });
    --all.held;
  }
  return std::string(arguments.bytes, 'h');
}

CommandTask<std::string> test_hold_answer(Call<HoldAnswerArguments> call) {
  Result<HoldAnswerArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  if (arguments->milliseconds > kLongestHoldMilliseconds || arguments->bytes > kLargestHeldAnswer) {
    co_return answer_failure(std::string("test_hold_answer holds at most 120000 ms and answers at most 1048576 bytes"));
  }
  Result<std::string> answer = co_await run_blocking(wait_and_fill, *arguments);
  if (!answer) co_return answer_failure(answer.error());
  co_return std::move(*answer);
}

// How many calls are held now, by which a test learns that its calls were held before and still
// are after what it did meanwhile; asked to, it lets them all answer at once.
CommandTask<std::uint32_t> test_held_answers(Call<HeldAnswersArguments> call) {
  Result<HeldAnswersArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  Holds& all = holds();
  const std::lock_guard lock(all.mutex);
  if (arguments->release) {
    ++all.releases;
    all.released.notify_all();
  }
  co_return all.held;
}

// The moments of this start so far (foundation/startup_marks.h), for the start-up benchmark.
CommandTask<std::vector<StartupMark>> test_startup_marks(Call<NoArguments>) { co_return startup_marks(); }

constexpr std::array kTestHookCommands{command_entry<test_hold_answer>("test_hold_answer", CommandMode::Async),
                                       command_entry<test_held_answers>("test_held_answers", CommandMode::Async),
                                       command_entry<test_startup_marks>("test_startup_marks", CommandMode::Async)};

}  // namespace

std::span<const CommandEntry> test_hook_commands() { return kTestHookCommands; }

}  // namespace zenvar
