#include "commands/curseforge_key_commands.h"

#include <gtest/gtest.h>

#include "commands/dispatch_fixture.h"
#include "commands/dispatcher.h"
#include "platform/credential_store.h"
#include "platforms/curseforge_keys.h"

namespace zenvar {
namespace {

using testing::AnswerBox;
using testing::make_invocation;

class CurseForgeKeyCommandsTest : public ::testing::Test {
 protected:
  void set_up(std::string built_in_key) {
    ManagedStates states;
    states.manage(CurseForgeKeys{credentials_, std::move(built_in_key)});
    dispatcher_ = make_command_dispatcher(std::move(states), nullptr).value();
  }
  // The synchronous command's answer, given before dispatch returns.
  testing::RecordedAnswer run(const std::string& command) {
    EXPECT_TRUE(dispatcher_->dispatch(make_invocation(command, "{}", box_.resolver())));
    return box_.answers().back();
  }
  void store_key(std::string_view key) {
    ASSERT_TRUE(credentials_->write(platform::CredentialEntry::open(kCurseForgeKeyService, kCurseForgeKeyUser).value(), key));
  }

  std::shared_ptr<platform::CredentialStore> credentials_ = platform::make_memory_credential_store();
  AnswerBox box_;
  std::unique_ptr<CommandDispatcher> dispatcher_;
};

TEST_F(CurseForgeKeyCommandsTest, StatusAnswersTheKeyInForce) {
  set_up("");
  EXPECT_EQ(run("curseforge_key_status").json, R"("missing")");
  store_key("a-key-of-the-users-own");
  EXPECT_EQ(run("curseforge_key_status").json, R"("user")");
  set_up("$2a$10$bundledkeybundledkeybundledkeybundledkeybundledkeybundl");
  store_key("   ");
  EXPECT_EQ(run("curseforge_key_status").json, R"("bundled")");
}

TEST_F(CurseForgeKeyCommandsTest, ClearRemovesTheUsersKeyAndAnswersWhatIsLeft) {
  set_up("$2a$10$bundledkeybundledkeybundledkeybundledkeybundledkeybundl");
  store_key("a-key-of-the-users-own");
  const auto cleared = run("curseforge_clear_key");
  ASSERT_TRUE(cleared.succeeded) << cleared.failure();
  EXPECT_EQ(cleared.json, R"("bundled")");
  EXPECT_EQ(credentials_->read(platform::CredentialEntry::open(kCurseForgeKeyService, kCurseForgeKeyUser).value()).value(),
            std::nullopt);
  EXPECT_EQ(run("curseforge_clear_key").json, R"("bundled")");  // nothing left to remove is no failure
}

}  // namespace
}  // namespace zenvar
