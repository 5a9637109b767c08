#include "core/command_fixture.h"

#include <memory>
#include <utility>

#include "platform/file_ops.h"

namespace zenvar::testing {

ManifestVersion official_version(const std::string& id) {
  return ManifestVersion{id, "https://piston-meta.mojang.com/v1/packages/" + id + ".json",
                         "0123456789abcdef0123456789abcdef01234567", "release"};
}

Profile make_profile(const std::string& name, ProfileKind kind, const std::string& version, Loader loader,
                     std::optional<std::string> loader_version) {
  Profile profile;
  profile.id = Uuid::random_v4();
  profile.kind = kind;
  profile.name = name;
  profile.version = version;
  profile.loader = loader;
  profile.loader_version = std::move(loader_version);
  return profile;
}

CommandTest::CommandTest() {
  app.neighbours = &neighbours;
  app.data_dir = data.path();
  auto lock = platform::FileLock::try_exclusive(data / "launcher.lock");
  EXPECT_TRUE(lock.has_value());
  app.instance_lock = std::make_shared<const platform::FileLock>(std::move(*lock));
  app.versions = {official_version("1.21.4"), official_version("1.20.1")};
  app.memory_text = "4096";
  app.discord_client_id_text = std::string(kBuiltInDiscordClientId);
}

Profile CommandTest::add_profile(Profile profile, bool selected) {
  if (selected) app.records.selected_profile = profile.id;
  app.records.profiles.push_back(profile);
  return profile;
}

Account CommandTest::add_account(const std::string& name, bool selected) {
  Account account{Uuid::random_v4(), name, "0123456789abcdef0123456789abcdef", AccountKind::Local};
  if (selected) app.records.selected_account = account.id;
  app.records.accounts.push_back(account);
  return account;
}

void CommandTest::break_saving() {
  write_file(data / "blocker", "a file, not a folder");
  app.data_dir = data / "blocker" / "data";
}

void CommandTest::make_launchable() {
  add_account("Oyuncu", true);
  add_profile(make_profile("Ana", ProfileKind::Custom, "1.21.4"), true);
  app.selected_version = official_version("1.21.4");
}

std::string error_of(const CoreResult& result) { return result ? "(snapshot)" : result.error(); }

}  // namespace zenvar::testing
