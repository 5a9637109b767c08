/*
 * Builds the state the action tests start from and gives them shortcuts for it. The list helpers
 * write straight into the App, past saving and its checks, while tick goes through the event
 * channel as a job's result would.
 */
#include "core/action_fixture.h"

#include "core/test_app.h"

namespace zenvar::action_test {

CoreActionTest::CoreActionTest() {
  // The data folder is one level below the temporary folder, which leaves break_saving the parent
  // level to work on.
  testing::attach_test_app(app, neighbours, dir / "data");
  app.status = "Sürüm listesi alınıyor…";
}

void CoreActionTest::tick(std::vector<Event> events) {
  // A failed ASSERT returns from tick at once, so the Tick action runs after all events were
  // accepted and handles them together.
  for (Event& event : events) ASSERT_TRUE(app.event_sender.send(std::move(event)));
  act(action::Tick{});
}

ManifestVersion CoreActionTest::version(const std::string& id) { return testing::official_version(id); }

void CoreActionTest::list_versions(const std::vector<std::string>& ids) {
  app.versions.clear();
  for (const std::string& id : ids) app.versions.push_back(version(id));
}

Profile CoreActionTest::listed_profile(const std::string& name, const std::string& version_id, bool select) {
  // The id is random, so listing the same name twice gives two distinct profiles.
  Profile profile{.id = Uuid::random_v4(), .name = name, .version = version_id};
  app.records.profiles.push_back(profile);
  if (select) app.records.selected_profile = profile.id;
  return profile;
}

Account CoreActionTest::listed_account(const std::string& name, AccountKind kind, bool select) {
  Account account{.id = Uuid::random_v4(), .name = name, .uuid = Uuid::random_v4().to_simple(), .kind = kind};
  app.records.accounts.push_back(account);
  if (select) app.records.selected_account = account.id;
  return account;
}

void CoreActionTest::break_saving() { testing::break_saving(app, dir.path()); }

std::vector<std::string> CoreActionTest::queued_statuses() const {
  std::vector<std::string> texts;
  for (const Event& event : app.pending_events) {
    if (const auto* status = std::get_if<event::Status>(&event)) texts.push_back(status->text);
  }
  return texts;
}

}  // namespace zenvar::action_test
