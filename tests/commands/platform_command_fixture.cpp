/*
 * Lets a single test thread be both the sender of a command and the core that serves it. The
 * constructor splits the core queue, giving the sending side to the dispatcher and keeping the
 * receiving side, which call() then drains until the command has answered. Each reply carries
 * state_ as it is at that moment, so a test steers the core by changing state_ between calls.
 */
#include "commands/platform_command_fixture.h"

#include "fake_services/mod_sets.h"
#include "mods/mod_plan_store.h"
#include "mods/performance_plan_store.h"

namespace zenvar::testing {

PlatformCommandsTest::PlatformCommandsTest() {
  serve_mod_sets(server_);
  std::filesystem::create_directories(data_);
  auto [service, queue] = make_core_queue();
  receiver_.emplace(std::move(queue));
  ManagedStates states;
  states.manage(std::move(service));
  states.manage(ModPlanStore{});
  states.manage(PerformancePlanStore{});
  states.manage(CurseForgeKeys{credentials_, ""});
  dispatcher_ = make_command_dispatcher(std::move(states), emitter_).value();
  fabric_ = profile("1.20.1", Loader::Fabric);
  // Tests rely on this order: the Vanilla profile is element 1, and profiles added later follow
  // it.
  state_.profiles = {fabric_, profile_with("1.20.1", Loader::Vanilla)};
  state_.versions = {ManifestVersion{.id = "1.21.1"}};
}

Profile PlatformCommandsTest::profile_with(std::string version, Loader loader) const {
  Profile other = profile(std::move(version), loader);
  // A fresh id keeps the profiles in state_ distinct from one another.
  other.id = Uuid::random_v4();
  return other;
}

RecordedAnswer PlatformCommandsTest::call(const std::string& command, const nlohmann::json& arguments) {
  // answers_ keeps the answers of earlier calls. With two already there, the loop below waits for
  // a third.
  const std::size_t before = answers_.answers().size();
  EXPECT_TRUE(dispatcher_->dispatch(make_invocation(command, arguments.dump(), answers_.resolver())));
  for (;;) {
    if (answers_.answers().size() > before) return answers_.answers().back();
    // The wait is short because a command may answer without asking the core at all. A round
    // without a request goes back to look for the answer.
    auto received = receiver_->receive_for(std::chrono::milliseconds(20));
    auto* request = std::get_if<CoreRequest>(&received);
    if (request == nullptr) continue;
    ++core_requests_;
    if (auto* job = std::get_if<command::ModJob>(&request->command)) {
      const auto cancel = make_cancel_flag();
      // Carried out before the reply is sent, so the outcome and the status texts are recorded by
      // the time the command answers.
      job_outcomes_.push_back(
          job->job(data_, fabric_, cancel, [this](const std::string& text) { statuses_.push_back(text); }));
    }
    (void)std::move(request->reply).send(StateReply{.state = state_, .news = std::nullopt});
  }
}

nlohmann::json PlatformCommandsTest::ok(const std::string& command, const nlohmann::json& arguments) {
  const RecordedAnswer answer = call(command, arguments);
  EXPECT_TRUE(answer.succeeded) << command << ": " << answer.failure();
  // A failure's text is not parsed. The caller gets null JSON after the failed expectation.
  return answer.succeeded ? nlohmann::json::parse(answer.json) : nlohmann::json();
}

std::string PlatformCommandsTest::failure(const std::string& command, const nlohmann::json& arguments) {
  const RecordedAnswer answer = call(command, arguments);
  EXPECT_FALSE(answer.succeeded) << command;
  return answer.failure();
}

}  // namespace zenvar::testing
