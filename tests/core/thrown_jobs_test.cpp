#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "core/actions.h"
#include "core/command_fixture.h"
#include "core/handle_command.h"
#include "core/job_start.h"
#include "core/job_workers.h"
#include "core/one_shot.h"

namespace zenvar {
namespace {

using testing::CommandTest;
using testing::make_profile;

// The ends of jobs the core queued, in order.
std::vector<event::JobEnded> queued_ends(const App& app) {
  std::vector<event::JobEnded> ends;
  for (const Event& queued : app.pending_events) {
    if (const auto* end = std::get_if<event::JobEnded>(&queued)) ends.push_back(*end);
  }
  return ends;
}

class ThrowingJobTest : public CommandTest {};

// A job body that throws (a file system call that throws deep in a mod job, an exception of no
// standard type) ends its job as a failure whose text is the exception's, the core is free again,
// and the next job starts: each case starts its job on a core whose previous job threw.
TEST_F(ThrowingJobTest, EndsAsAFailedJobWithTheExceptionsTextAndTheCoreTakesTheNextJob) {
  const Profile profile =
      add_profile(make_profile("Fabric", ProfileKind::Custom, "1.21.4", Loader::Fabric, "0.16.9"), true);
  const std::filesystem::filesystem_error file_system_error(
      "cannot remove", "/veri/instances/mods/eski.jar", std::make_error_code(std::errc::permission_denied));
  struct Case {
    const char* name;
    std::function<void()> body;
    std::string text;
  };
  const Case cases[] = {
      {"a file system error", [&] { throw file_system_error; },
       std::string(kJobThrewText) + ": " + file_system_error.what()},
      {"an exception of no standard type", [] { throw 42; }, std::string(kJobThrewWithoutTextText)},
      {"a standard exception without a text", [] { throw std::runtime_error(""); },
       std::string(kJobThrewWithoutTextText)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    neighbours.jobs.clear();
    app.pending_events.clear();
    const CoreResult reply = handle_command(
        app, command::ModJob{profile.id, [&c](const auto&, const auto&, const auto&, auto) -> Status {
                               c.body();
                               return {};
                             }});
    ASSERT_TRUE(reply) << testing::error_of(reply);
    const std::uint64_t number = app.last_job;
    ASSERT_EQ(neighbours.jobs.size(), 1u);

    run_job(std::move(neighbours.jobs[0]), JobServices{});
    handle_action(app, action::Tick{});

    EXPECT_FALSE(app.busy);
    EXPECT_EQ(app.status, c.text);
    const std::vector<event::JobEnded> ends = queued_ends(app);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].outcome, event::JobOutcome::Failed);
    EXPECT_EQ(ends[0].text, c.text);
    EXPECT_EQ(ends[0].job, number);
  }
  EXPECT_TRUE(handle_command(app, command::ModJob{profile.id, [](const auto&, const auto&, const auto&, auto) -> Status {
                                                    return {};
                                                  }}));
  EXPECT_TRUE(app.busy);
}

// What a throwing job sends in place of its own end is the end its kind closes a failure with, so
// the core ends every kind as it ends a failed one: busy cleared, the failure told under the job's
// number, and a command that waits for a new profile answered. A side job (the news) ends only its
// own loading; the server presence reports nothing.
TEST_F(ThrowingJobTest, EveryKindsFailedEndFreesTheCore) {
  const EventSender events = app.event_sender;
  const std::string text = std::string(kJobThrewText) + ": bad_alloc";
  struct Case {
    const char* name;
    std::function<Job()> job;
    bool holds_busy = true;
    bool answers_waiter = false;
  };
  const Case cases[] = {
      {"version list", [&] { return Job{job::VersionList{.events = events}}; }},
      {"news", [&] { return Job{job::News{.events = events}}; }, false},
      {"sign-in", [&] { return Job{job::DeviceLogin{.events = events}}; }},
      {"settings backup", [&] { return Job{job::SettingsBackup{.events = events}}; }},
      {"mod job", [&] { return Job{job::ModJob{.events = events}}; }},
      {"configured profile", [&] { return Job{job::ConfiguredProfile{.events = events}}; }, true, true},
      {"profile copy", [&] { return Job{job::CopyProfile{.events = events}}; }},
      {"launch", [&] { return Job{job::Launch{.events = events}}; }},
      {"Java check", [&] { return Job{job::Java{.events = events}}; }},
      {"Java install", [&] { return Job{job::Java{.events = events, .install = true}}; }},
      {"version install", [&] { return Job{job::InstallVersion{.events = events}}; }},
      {"profile install", [&] { return Job{job::InstallProfile{.events = events}}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.pending_events.clear();
    app.busy = c.holds_busy;
    app.news_loading = !c.holds_busy;
    const std::uint64_t number = begin_job(app);
    app.busy_job = number;
    auto [completion, waiter] = make_one_shot<CompletionResult>();
    app.completion_reply = std::move(completion);

    std::optional<Event> end = failed_job_end(c.job(), text);
    ASSERT_TRUE(end.has_value());
    ASSERT_TRUE(events.for_job(number).send(std::move(*end)));
    handle_action(app, action::Tick{});

    EXPECT_FALSE(app.busy);
    const std::vector<event::JobEnded> ends = queued_ends(app);
    if (!c.holds_busy) {
      EXPECT_TRUE(ends.empty());
      EXPECT_FALSE(app.news_loading);
      EXPECT_TRUE(app.news_error);
      continue;
    }
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].outcome, event::JobOutcome::Failed);
    EXPECT_EQ(ends[0].text, text);
    EXPECT_EQ(ends[0].job, number);
    if (c.answers_waiter) {
      ASSERT_FALSE(app.completion_reply.has_value());
      const std::optional<CompletionResult> answer = waiter.wait();
      ASSERT_TRUE(answer.has_value());
      EXPECT_EQ(*answer, std::unexpected(text));
    }
  }
  EXPECT_FALSE(failed_job_end(job::ServerPresence{}, text).has_value());
}

}  // namespace
}  // namespace zenvar
