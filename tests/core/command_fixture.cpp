/*
 * Builds the records and App state that command tests start from. The constructor attaches the App
 * to its neighbours and data folder, then lists two official versions, 1.21.4 and 1.20.1, for
 * tests to name. The record helpers write straight into the App, so nothing passes through a
 * command or a save.
 */
#include "core/command_fixture.h"

#include <memory>
#include <utility>


namespace zenvar::testing {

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
  attach_test_app(app, neighbours, data.path());
  app.versions = {official_version("1.21.4"), official_version("1.20.1")};
}

Profile CommandTest::add_profile(Profile profile, bool selected) {
  // The id was fixed by make_profile, so the returned copy still names the stored record.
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

// The qualification is needed: inside the class the plain name finds this member, not the free
// function.
void CommandTest::break_saving() { testing::break_saving(app, data.path()); }

void CommandTest::make_launchable() {
  add_account("Oyuncu", true);
  add_profile(make_profile("Ana", ProfileKind::Custom, "1.21.4"), true);
  app.selected_version = official_version("1.21.4");
}

std::string error_of(const CoreResult& result) { return result ? "(snapshot)" : result.error(); }

}  // namespace zenvar::testing
