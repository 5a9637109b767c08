/*
 * Drives the bridge's account routes through the fixture, with a fake core and replaceable
 * services instead of a network. Local accounts are added and selected within one call, while a
 * Microsoft sign-in runs on a worker thread and is followed by polling the status route. The
 * sign-in stubs capture locals of the test by reference, so a test that starts a sign-in waits
 * until active is false before it returns.
 */
#include "zclient/bridge_accounts.h"

#include <gtest/gtest.h>

#include <future>

#include "bridge_route_fixture.h"

namespace zenvar {
namespace {

class BridgeAccounts : public testing::BridgeRouteFixture {
 protected:
  // Dereferences the result unchecked, as the status route is expected to answer in whatever state
  // the sign-in is.
  nlohmann::json status() { return *call("GET", "/v1/accounts/microsoft/status"); }
};

TEST_F(BridgeAccounts, ListAddAndSelectALocalAccount) {
  EXPECT_EQ(*call("GET", "/v1/accounts"), (nlohmann::json{{"accounts", nlohmann::json::array()}, {"selected", nullptr}}));

  auto added = call("POST", "/v1/accounts/local", {{"name", "Steve_1"}});
  ASSERT_TRUE(added) << added.error().text();
  const auto& listed = (*added)["accounts"];
  ASSERT_EQ(listed.size(), 1U);
  EXPECT_EQ(listed[0]["kind"], "Local");
  EXPECT_EQ(listed[0]["name"], "Steve_1");
  const std::string id = listed[0]["id"];

  auto selected = call("POST", "/v1/accounts/select", {{"id", id}});
  ASSERT_TRUE(selected) << selected.error().text();
  // A local account needs no sign-in: its token is the fixed text 0, its uuid is the name after
  // offline-, and its xuid is empty.
  EXPECT_EQ((*selected)["session"], (nlohmann::json{{"access_token", "0"},
                                                    {"kind", "Local"},
                                                    {"name", "Steve_1"},
                                                    {"uuid", "offline-Steve_1"},
                                                    {"xuid", ""}}));
  EXPECT_EQ((*selected)["state"]["selected"], id);
  // Position 1 is right after the opening brace, so session comes before state in the written
  // text.
  EXPECT_EQ((*selected).dump().find("\"session\""), 1U) << "keys in byte order";
}

TEST_F(BridgeAccounts, RefusalsNameWhatWentWrong) {
  struct Case {
    std::string path;
    nlohmann::json body;
    std::string error;
  };
  // A well-formed id that no account has, so the refusal comes from the lookup and not from
  // parsing.
  const std::string unknown_id = Uuid::random_v4().to_string();
  // A missing body, a value of the wrong type and an array give the same text as a missing field.
  // The name ab has two characters, one below the minimum of three.
  const std::vector<Case> cases{
      {"/v1/accounts/local", nullptr, "name alanı eksik."},
      {"/v1/accounts/local", {{"name", 5}}, "name alanı eksik."},
      {"/v1/accounts/local", {{"name", "ab"}},
       "Oyuncu adı 3–16 karakter olmalı; yalnızca harf, rakam ve alt çizgi kullanılabilir."},
      {"/v1/accounts/select", {{"id", unknown_id}}, "Hesap bulunamadı."},
      {"/v1/accounts/select", nlohmann::json::array(), "id alanı eksik."},
  };
  for (const Case& c : cases) {
    auto answer = call("POST", c.path, c.body);
    ASSERT_FALSE(answer) << c.path << " " << c.body.dump();
    EXPECT_EQ(answer.error().text(), c.error);
  }
  auto bad_id = call("POST", "/v1/accounts/select", {{"id", "abc"}});
  ASSERT_FALSE(bad_id);
  // Only the start is compared, because the rest depends on what the id parser reports.
  EXPECT_TRUE(bad_id.error().text().starts_with("Hesap kimliği geçersiz: ")) << bad_id.error().text();

  // A refusal by the core reaches the caller with its text unchanged.
  core.refuse_with("Komut kuyruğu dolu.");
  EXPECT_EQ(call("GET", "/v1/accounts").error().text(), "Komut kuyruğu dolu.");
}

TEST_F(BridgeAccounts, ASessionThatCannotBeMadeSelectsNothing) {
  const Account microsoft{Uuid::random_v4(), "Alex", "uuid-alex", AccountKind::Microsoft};
  // The stub hands back an account but stores no session for it, which is what the selection below
  // runs into.
  context->services.sign_in = [&](std::string_view, const std::atomic<bool>&) -> Result<Account> { return microsoft; };
  ASSERT_TRUE(call("POST", "/v1/accounts/microsoft/start"));
  // The worker runs on its own thread; its end shows in the status.
  while (status()["active"] == true) std::this_thread::yield();
  auto selected = call("POST", "/v1/accounts/select", {{"id", microsoft.id.to_string()}});
  ASSERT_FALSE(selected);
  // This differs from the text for an unknown id, so the account was found and its session was
  // what was missing.
  EXPECT_EQ(selected.error().text(), "Kaydedilmiş Microsoft oturumu bulunamadı. Yeniden giriş yapın.");
  // The session is needed before the core is told of the choice, so a failure leaves the core's
  // selection empty.
  EXPECT_FALSE(core.reply().state.selected_account);
}

TEST_F(BridgeAccounts, SignInRunsOnceAndEndsWithTheListedAccount) {
  std::promise<void> let_finish;
  // The worker blocks on this future, which holds the sign-in in its active state while the test
  // looks at the status and tries a second start.
  auto finish = let_finish.get_future().share();
  const Account microsoft{Uuid::random_v4(), "Alex", "uuid-alex", AccountKind::Microsoft};
  context->services.sign_in = [&](std::string_view, const std::atomic<bool>&) -> Result<Account> {
    finish.wait();
    return microsoft;
  };
  ASSERT_TRUE(call("POST", "/v1/accounts/microsoft/start"));
  EXPECT_EQ(status(), (nlohmann::json{{"active", true},
                                      {"code", nullptr},
                                      {"done", nullptr},
                                      {"error", nullptr},
                                      {"url", "https://microsoft.com/devicelogin"}}));
  auto second = call("POST", "/v1/accounts/microsoft/start");
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().text(), "Microsoft girişi zaten sürüyor.");

  // From here the worker can finish. Without this the loop below would never end.
  let_finish.set_value();
  while (status()["active"] == true) std::this_thread::yield();
  // done carries the account's name, while the list below is checked by its id.
  EXPECT_EQ(status()["done"], "Alex");
  EXPECT_EQ(status()["error"], nullptr);
  EXPECT_EQ((*call("GET", "/v1/accounts"))["accounts"][0]["id"], microsoft.id.to_string());
}

TEST_F(BridgeAccounts, CancelEndsTheSignInWithItsTextAndANewStartClearsIt) {
  // Spins until the flag is raised, so this sign-in ends by cancelling and in no other way.
  context->services.sign_in = [](std::string_view, const std::atomic<bool>& cancel) -> Result<Account> {
    while (!cancel.load()) std::this_thread::yield();
    return fail("Giriş iptal edildi.");
  };
  EXPECT_EQ(*call("POST", "/v1/accounts/microsoft/cancel"), (nlohmann::json{{"ok", true}})) << "nothing to cancel";
  EXPECT_EQ(status()["active"], false);

  ASSERT_TRUE(call("POST", "/v1/accounts/microsoft/start"));
  ASSERT_TRUE(call("POST", "/v1/accounts/microsoft/cancel"));
  while (status()["active"] == true) std::this_thread::yield();
  EXPECT_EQ(status()["error"], "Giriş iptal edildi.");
  EXPECT_EQ(status()["done"], nullptr);

  // The second start needs a lowered cancel flag: one left raised by the first would let the stub
  // fail at once and could put the error back before the next check.
  ASSERT_TRUE(call("POST", "/v1/accounts/microsoft/start"));
  EXPECT_EQ(status()["error"], nullptr) << "a new start clears the old failure at once";
  // Ends the second worker too, so that it does not outlive the test.
  ASSERT_TRUE(call("POST", "/v1/accounts/microsoft/cancel"));
  while (status()["active"] == true) std::this_thread::yield();
}

TEST_F(BridgeAccounts, AnAccountTheCoreNeverListsIsAFailureAfterFortyLooks) {
  const Account microsoft{Uuid::random_v4(), "Alex", "uuid-alex", AccountKind::Microsoft};
  // An older account of the same name must not count: the account is matched by id.
  ASSERT_TRUE(call("POST", "/v1/accounts/local", {{"name", "Alex"}}));
  // The core now leaves Microsoft accounts out of its list, so the worker keeps looking for an id
  // that never appears.
  core.list_microsoft_accounts(false);
  int pauses = 0;
  // Counting in place of sleeping makes the forty looks take no real time. The count is read once
  // the status shows the end.
  context->services.pause = [&](std::chrono::milliseconds) { ++pauses; };
  context->services.sign_in = [&](std::string_view, const std::atomic<bool>&) -> Result<Account> { return microsoft; };
  ASSERT_TRUE(call("POST", "/v1/accounts/microsoft/start"));
  while (status()["active"] == true) std::this_thread::yield();
  EXPECT_EQ(pauses, 40);
  EXPECT_EQ(status()["done"], nullptr);
  EXPECT_FALSE(status()["error"].is_null());
}

}  // namespace
}  // namespace zenvar
