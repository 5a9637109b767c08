/*
 * Tests the commands that report, clear and set the CurseForge key, using a credential store the
 * test can read and write directly. set_up() builds a dispatcher around that store and a chosen
 * built-in key, so it has to be called before a command is run. The status is one of "missing",
 * "user" or "bundled", and clearing and setting answer in the same form. Setting a key also asks a
 * fake CurseForge server whether the key is accepted, and stores it only then.
 */
#include "commands/curseforge_key_commands.h"

#include <gtest/gtest.h>

#include "commands/dispatch_fixture.h"
#include "commands/dispatcher.h"
#include "platform/credential_store.h"
#include "platforms/curseforge_keys.h"
#include "support/fake_https_server.h"

namespace zenvar {
namespace {

using testing::AnswerBox;
using testing::make_invocation;

class CurseForgeKeyCommandsTest : public ::testing::Test {
 protected:
  // May be called again within a test to change the built-in key: the dispatcher is replaced, but
  // credentials_ is shared, so a key stored earlier is still there.
  void set_up(std::string built_in_key) {
    ManagedStates states;
    states.manage(CurseForgeKeys{credentials_, std::move(built_in_key)});
    dispatcher_ = make_command_dispatcher(std::move(states), nullptr).value();
  }
  // The command's answer, once it has come.
  testing::RecordedAnswer run_async(const std::string& command, const std::string& arguments) {
    // The resolver refers to this local box, so the answer is awaited before the function returns.
    AnswerBox box;
    EXPECT_TRUE(dispatcher_->dispatch(make_invocation(command, arguments, box.resolver())));
    return box.wait();
  }
  testing::RecordedAnswer run(const std::string& command) { return run_async(command, "{}"); }
  // Writes past the commands, which lets a test store values that the set command would refuse,
  // such as blanks only.
  void store_key(std::string_view key) {
    ASSERT_TRUE(credentials_->write(platform::CredentialEntry::open(kCurseForgeKeyService, kCurseForgeKeyUser).value(), key));
  }

  // Empty when there is no entry at all, which differs from an entry holding a blank text.
  std::optional<std::string> stored() {
    return credentials_->read(platform::CredentialEntry::open(kCurseForgeKeyService, kCurseForgeKeyUser).value()).value();
  }

  std::shared_ptr<platform::CredentialStore> credentials_ = platform::make_memory_credential_store();
  std::unique_ptr<CommandDispatcher> dispatcher_;
};

TEST_F(CurseForgeKeyCommandsTest, StatusAnswersTheKeyInForce) {
  set_up("");
  EXPECT_EQ(run("curseforge_key_status").json, R"("missing")");
  store_key("a-key-of-the-users-own");
  EXPECT_EQ(run("curseforge_key_status").json, R"("user")");
  set_up("$2a$10$bundledkeybundledkeybundledkeybundledkeybundledkeybundl");
  // A stored key of nothing but blanks counts as no key, so the built-in one is reported.
  store_key("   ");
  EXPECT_EQ(run("curseforge_key_status").json, R"("bundled")");
}

TEST_F(CurseForgeKeyCommandsTest, ClearRemovesTheUsersKeyAndAnswersWhatIsLeft) {
  set_up("$2a$10$bundledkeybundledkeybundledkeybundledkeybundledkeybundl");
  store_key("a-key-of-the-users-own");
  const auto cleared = run("curseforge_clear_key");
  ASSERT_TRUE(cleared.succeeded) << cleared.failure();
  EXPECT_EQ(cleared.json, R"("bundled")");
  // The answer "bundled" alone would not prove the removal, since a blanked entry gives it too;
  // reading the store shows that the entry itself is gone.
  EXPECT_EQ(credentials_->read(platform::CredentialEntry::open(kCurseForgeKeyService, kCurseForgeKeyUser).value()).value(),
            std::nullopt);
  EXPECT_EQ(run("curseforge_clear_key").json, R"("bundled")");  // nothing left to remove is no failure
}

TEST_F(CurseForgeKeyCommandsTest, SetKeyStoresOnlyAKeyThatCurseForgeAccepts) {
  testing::FakeHttpsServer server;
  // Declared after the server, so the hooks are undone before the server they refer to is
  // destroyed.
  testing::ScopedHttpTestHooks hooks(server);
  const std::string accepted(40, 'a');
  // Accepts one exact header value: a key sent with its surrounding white space would get the 403.
  server.on("api.curseforge.com", "/v1/games/432", [&](const testing::RecordedRequest& request) {
    return request.header("x-api-key") == accepted ? testing::json_answer(R"({"data":{"id":432}})")
                                                   : testing::json_answer("{}", 403);
  });
  set_up("");
  store_key("the-key-stored-before-1234");

  struct Refusal {
    std::string arguments;
    std::string_view text;
  };
  // The first two keys fail the format check, the third is well formed but gets the 403, and the
  // fourth call has no key. The earlier key must survive each of them.
  for (const Refusal& refusal : {Refusal{R"({"key":"   "})", "API anahtarı biçimi geçersiz."},
                                 Refusal{R"({"key":"has a space inside 12345678"})", "API anahtarı biçimi geçersiz."},
                                 Refusal{R"({"key":"refused-by-curseforge-123456"})",
                                         "Anahtar CurseForge tarafından doğrulanamadı: "},
                                 Refusal{"{}", "missing required key key"}}) {
    SCOPED_TRACE(refusal.arguments);
    const auto answer = run_async("curseforge_set_key", refusal.arguments);
    ASSERT_FALSE(answer.succeeded);
    EXPECT_NE(answer.failure().find(refusal.text), std::string::npos) << answer.failure();
    EXPECT_EQ(stored(), "the-key-stored-before-1234");  // a failure leaves the stored key
  }
  EXPECT_EQ(server.requests().size(), 1u);  // only the well-formed key was sent

  // Inside the raw string \t is a JSON escape, so the command receives the 40 letters with two
  // blanks in front and a tab behind.
  const auto answer = run_async("curseforge_set_key", R"({"key":"  )" + accepted + R"(\t"})");
  ASSERT_TRUE(answer.succeeded) << answer.failure();
  EXPECT_EQ(answer.json, R"("user")");
  EXPECT_EQ(stored(), accepted);  // stored without its white space
}

}  // namespace
}  // namespace zenvar
