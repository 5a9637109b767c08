#include "core/action_fixture.h"

#include "platform/file_ops.h"

namespace zenvar::action_test {

CoreActionTest::CoreActionTest() {
  app.neighbours = &neighbours;
  app.data_dir = dir / "data";
  std::filesystem::create_directories(app.data_dir);
  app.instance_lock = std::make_shared<const platform::FileLock>(
      platform::FileLock::try_exclusive(app.data_dir / "launcher.lock").value());
  app.microsoft_client_id_text = app.records.microsoft_client_id;
  app.discord_client_id_text = app.records.discord_client_id;
  app.java_path_text = app.records.java_path;
  app.memory_text = std::to_string(app.records.memory_mb);
  app.status = "Sürüm listesi alınıyor…";
}

void CoreActionTest::tick(std::vector<Event> events) {
  for (Event& event : events) ASSERT_TRUE(app.event_sender.send(std::move(event)));
  act(action::Tick{});
}

ManifestVersion CoreActionTest::version(const std::string& id) {
  return ManifestVersion{.id = id,
                         .url = "https://piston-meta.mojang.com/v1/packages/" + id + ".json",
                         .sha1 = std::string(40, 'a'),
                         .type = "release"};
}

void CoreActionTest::list_versions(const std::vector<std::string>& ids) {
  app.versions.clear();
  for (const std::string& id : ids) app.versions.push_back(version(id));
}

Profile CoreActionTest::listed_profile(const std::string& name, const std::string& version_id, bool select) {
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

void CoreActionTest::break_saving() {
  testing::write_file(dir / "blocked", "a file, not a folder");
  app.data_dir = dir / "blocked" / "data";
}

std::vector<std::string> CoreActionTest::queued_statuses() const {
  std::vector<std::string> texts;
  for (const Event& event : app.pending_events) {
    if (const auto* status = std::get_if<event::Status>(&event)) texts.push_back(status->text);
  }
  return texts;
}

}  // namespace zenvar::action_test
