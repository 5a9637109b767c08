/*
 * Checks commands that do no work of their own: each reads its arguments, puts one request on the
 * core's queue and answers with what comes back. In the first three tests the test itself plays
 * the core through QueueFixture, taking requests and replying to them or dropping them. The last
 * two run a core loop through LoopFixture, so the answers there come from real state. Arguments
 * that cannot be read must fail while the queue is still empty.
 */
#include "commands/core_request_commands.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "commands/dispatch_fixture.h"
#include "records/snapshot.h"

namespace zenvar {
namespace {

using testing::LoopFixture;
using testing::QueueFixture;

// Holds all four fields, since a missing one is refused. A later test also cuts off its closing
// brace to slip in an extra field.
const std::string kSettings =
    R"({"microsoft_client_id":"abc","discord_client_id":"123","java_path":"/opt/java","memory_mb":3072})";
// The same id is written in braces and as a urn in the cases below, and both forms have to read as
// this value.
const Uuid kId = *Uuid::parse("67e55044-10b1-426f-9247-bb680e5fe0c8");

// The number in each row is the index of the request's alternative in the Command variant, so
// reordering or inserting alternatives shifts these numbers. The first three commands share index
// 8 because they send the same request for a snapshot.
TEST(CoreRequestCommands, EachSendsItsOneRequestWithTheArgumentUnchangedAndAnswersTheReply) {
  const auto none = [](const Command&) {};
  // Some values are untidy on purpose: the blanks around " Steve " and the capital and blank in
  // the URL must arrive as typed, which shows that trimming and checking are not done before the
  // core.
  const testing::RelayCase cases[] = {
      {"get_state", R"({"ignored":1})", 8, none},
      {"read_settings", "{}", 8, none},
      {"list_accounts", "{}", 8, none},
      {"add_local_account", R"({"name":" Steve "})", 19,
       [](const Command& c) { EXPECT_EQ(std::get<command::AddLocalAccount>(c).name, " Steve "); }},
      {"microsoft_login", "{}", 20, none},
      {"remove_account", R"({"id":"{67e55044-10b1-426f-9247-bb680e5fe0c8}"})", 21,
       [](const Command& c) { EXPECT_EQ(std::get<command::RemoveAccount>(c).id, kId); }},
      {"select_account", R"({"id":"urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8"})", 22,
       [](const Command& c) { EXPECT_EQ(std::get<command::SelectAccount>(c).id, kId); }},
      {"save_settings", R"({"settings":)" + kSettings + "}", 23,
       [](const Command& c) {
         // std::get throws if the request holds another alternative, so a wrong request fails the
         // case here as well as in the index comparison.
         const Settings& settings = std::get<command::SaveSettings>(c).settings;
         EXPECT_EQ(settings, (Settings{"abc", "123", "/opt/java", 3072}));
       }},
      {"get_news", R"({"refresh":true})", 24,
       [](const Command& c) { EXPECT_TRUE(std::get<command::GetNews>(c).refresh); }},
      {"check_java", "{}", 25, none},
      {"install_java", "{}", 26, none},
      {"launch_game", "{}", 27, none},
      {"zclient_play", "{}", 29, none},
      {"zclient_install", "{}", 30, none},
      {"cancel_operation", "{}", 32, none},
      {"open_folder", R"({"target":"resourcepacks"})", 36,
       [](const Command& c) { EXPECT_EQ(std::get<command::OpenFolder>(c).target, FolderTarget::Resourcepacks); }},
      {"open_external", R"({"url":"https://Example.com/a b"})", 37,
       [](const Command& c) { EXPECT_EQ(std::get<command::OpenExternal>(c).url, "https://Example.com/a b"); }},
  };
  testing::expect_relays(cases);
}

TEST(CoreRequestCommands, ArgumentsThatDoNotReadFailBeforeTheCoreIsAsked) {
  // In each row the first pair is the command with its arguments, and the second is the argument
  // at fault with the start of the reason.
  const std::pair<std::string, std::string> cases[][2] = {
      {{"get_news", "{}"}, {"refresh", "command get_news missing required key refresh"}},
      {{"get_news", R"({"refresh":null})"}, {"refresh", "invalid type: null, expected a boolean"}},
      {{"save_settings", R"({"settings":{"microsoft_client_id":"","discord_client_id":"","memory_mb":1}})"},
       {"settings", "missing field `java_path`"}},
      {{"select_account", R"({"id":"hesap-1"})"},
       {"id", R"(invalid value: string "hesap-1", expected a formatted UUID string)"}},
      {{"open_folder", R"({"target":"desktop"})"}, {"target", "unknown variant `desktop`"}},
      {{"open_external", R"({"url":5})"}, {"url", "invalid type: integer `5`, expected a string"}},
  };
  QueueFixture core;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& [call, refusal] = cases[i];
    SCOPED_TRACE(call.second);
    core.dispatch(call.first, call.second);
    // All answers gather in one box, so the answer to call i is at position i once i + 1 have
    // come.
    const std::string failure = core.answers.wait_for(i + 1)[i].failure();
    // Only the beginning is compared, because the message may go on, for example after naming the
    // unknown variant.
    EXPECT_TRUE(failure.starts_with("invalid args `" + refusal.first + "` for command `" + call.first +
                                    "`: " + refusal.second))
        << failure;
    EXPECT_TRUE(core.queue_is_empty());
  }
  // Drops the last brace of kSettings, appends the extra field and closes both objects again,
  // giving {"settings":{...,"x":1}}.
  core.dispatch("save_settings", R"({"settings":)" + kSettings.substr(0, kSettings.size() - 1) + R"(,"x":1}})");
  EXPECT_TRUE(core.answers.wait_for(std::size(cases) + 1).back().failure().starts_with(
      "invalid args `settings` for command `save_settings`: unknown field `x`"));
  EXPECT_TRUE(core.queue_is_empty());
}

TEST(CoreRequestCommands, TheQueuesAndTheCoresErrorsAreTheAnswer) {
  QueueFixture core;
  // 33 commands at once: one finds the queue full; the 32 waiting ones lose their core.
  for (int i = 0; i < 33; ++i) core.dispatch("launch_game");
  // The refusal is the first answer in the box: the 32 queued commands cannot be answered before
  // their requests are taken out.
  EXPECT_EQ(core.answers.wait().failure(), "Komut kuyruğu dolu.");
  // Each request is destroyed at once together with its reply, and that is what turns the waiting
  // command into a failure instead of leaving it open.
  for (int i = 0; i < 32; ++i) (void)core.take_request();  // dropped unanswered
  const auto answers = core.answers.wait_for(33);
  for (std::size_t i = 1; i < answers.size(); ++i) EXPECT_EQ(answers[i].failure(), "Çekirdek yanıt vermeden kapandı.");

  core.dispatch("launch_game");
  (void)std::move(core.take_request().reply).send(std::unexpected(std::string("Başka bir işlem veya oyun çalışıyor.")));
  // The queue has room again after the drops, and the core's own error text reaches the caller
  // without a prefix.
  EXPECT_EQ(core.answers.wait_for(34).back().failure(), "Başka bir işlem veya oyun çalışıyor.");

  // Destroying the receiver closes the queue for good, so this step has to come last. A closed
  // queue gives another text than a full one.
  core.receiver.reset();
  core.dispatch("get_state");
  EXPECT_EQ(core.answers.wait_for(35).back().failure(), "Çekirdek kapalı.");
}

TEST(CoreRequestCommands, AgainstTheCore) {
  LoopFixture core;
  const auto state = core.call("get_state");
  ASSERT_TRUE(state.succeeded) << state.json;
  EXPECT_TRUE(nlohmann::json::parse(state.json)["news"].is_null());
  // Nothing changed in between: the three snapshot commands answer the same.
  EXPECT_EQ(core.call("read_settings").json, state.json);
  EXPECT_EQ(core.call("list_accounts").json, state.json);

  // Two letters are below the minimum of three. The relay test shows names passing through
  // untouched, so this refusal comes from the core.
  EXPECT_EQ(core.call("add_local_account", R"({"name":"ab"})").failure(),
            "Oyuncu adı 3–16 karakter olmalı; yalnızca harf, rakam ve alt çizgi kullanılabilir.");
  const auto added = nlohmann::json::parse(core.call("add_local_account", R"({"name":"Steve"})").json);
  ASSERT_EQ(added["state"]["accounts"].size(), 1u);
  EXPECT_EQ(added["state"]["accounts"][0]["name"], "Steve");

  // The news was null in the plain snapshot above; the request for news is what fills it with an
  // array.
  const auto news = nlohmann::json::parse(core.call("get_news", R"({"refresh":true})").json);
  EXPECT_TRUE(news["news"].is_array());

  // With nothing running, a cancel leaves the status as it was.
  const auto cancelled = nlohmann::json::parse(core.call("cancel_operation").json);
  // This is still the text left by adding the account; neither the news request nor the cancel
  // replaced it.
  EXPECT_EQ(cancelled["state"]["status"], "Yerel hesap eklendi.");
}

TEST(CoreRequestCommands, AfterAFailedLoadSnapshotsStillAnswerWithTheStatus) {
  // The text becomes the failure of the step that prepares the data folder, and it is expected
  // back unchanged both as the status and as the refusal of check_java.
  LoopFixture core("Veri klasörü hazırlanamadı");
  const auto state = nlohmann::json::parse(core.call("get_state").json);
  EXPECT_TRUE(state["state"]["load_failed"].get<bool>());
  EXPECT_EQ(state["state"]["status"], "Veri klasörü hazırlanamadı");
  EXPECT_EQ(core.call("check_java").failure(), "Veri klasörü hazırlanamadı");
}

}  // namespace
}  // namespace zenvar
