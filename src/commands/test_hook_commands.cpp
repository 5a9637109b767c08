#include "commands/test_hook_commands.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <tuple>

#include "commands/blocking_job.h"
#include "commands/command_entry.h"

namespace zenvar {
namespace {

struct HoldAnswerArguments {
  std::uint32_t milliseconds = 0;
  std::uint32_t bytes = 0;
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

}  // namespace zenvar::json

namespace zenvar {
namespace {

// The blocking job: the wait holds a thread of the blocking pool, never a worker.
std::string wait_and_fill(HoldAnswerArguments held) {
  std::this_thread::sleep_for(std::chrono::milliseconds(held.milliseconds));
  return std::string(held.bytes, 'h');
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

constexpr std::array kTestHookCommands{command_entry<test_hold_answer>("test_hold_answer", CommandMode::Async)};

}  // namespace

std::span<const CommandEntry> test_hook_commands() { return kTestHookCommands; }

}  // namespace zenvar
