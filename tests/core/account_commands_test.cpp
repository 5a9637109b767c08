/*
 * Checks the command layer, where handle_command either answers with the resulting state or with
 * an error text. A command first checks its own input or looks up the account or version it names,
 * and then drives the App to do the work, so refusals come both from those checks and from the
 * work itself. The tests read the reply, the App and the jobs recorded by the fake neighbours,
 * which start no real work. Where two commands run in one test, busy and the job list are cleared
 * in between by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/account_commands.h"
#include "core/command_fixture.h"
#include "core/command_lookups.h"
#include "core/handle_command.h"

namespace zenvar::testing {
namespace {

class AccountCommandsTest : public CommandTest {};

TEST_F(AccountCommandsTest, AddLocalAccountChecksTheNameBeforeTouchingTheApp) {
  const std::string kNameRule = "Oyuncu adı 3–16 karakter olmalı; yalnızca harf, rakam ve alt çizgi kullanılabilir.";
  // Two letters is one short of the minimum of 3, while the next name has an allowed length but
  // contains a non-ASCII letter and a space.
  EXPECT_EQ(error_of(handle_command(app, command::AddLocalAccount{"ab"})), kNameRule);
  EXPECT_EQ(error_of(handle_command(app, command::AddLocalAccount{"kötü ad"})), kNameRule);
  // The text field is still empty, which shows that a refused name is stopped before it is copied
  // into the form.
  EXPECT_TRUE(app.account_name.empty());
  EXPECT_TRUE(app.records.accounts.empty());

  CoreResult reply = handle_command(app, command::AddLocalAccount{"Steve_1"});

  ASSERT_TRUE(reply) << error_of(reply);
  ASSERT_EQ(app.records.accounts.size(), 1u);
  EXPECT_EQ(app.records.accounts[0].name, "Steve_1");
  EXPECT_EQ(app.records.selected_account, app.records.accounts[0].id);
}

TEST_F(AccountCommandsTest, AddLocalAccountAnswersTheActionsRefusal) {
  add_account("Steve");
  // The name passes the format check, so this refusal comes from adding the account: "STEVE" and
  // "Steve" are equal once ASCII case is folded. The error text reaches the caller as the reply.
  EXPECT_EQ(error_of(handle_command(app, command::AddLocalAccount{"STEVE"})), "Bu yerel hesap zaten var.");
  EXPECT_EQ(app.records.accounts.size(), 1u);
}

TEST_F(AccountCommandsTest, MicrosoftLoginNeedsAClientIdThatIsAUuid) {
  // Blank and malformed ids get the same answer here, unlike the bare MicrosoftLogin action, which
  // has a separate text for a malformed id.
  for (const char* setting : {"", "   ", "not-a-uuid"}) {
    app.records.microsoft_client_id = setting;
    EXPECT_EQ(error_of(handle_command(app, command::MicrosoftLogin{})),
              "Microsoft girişi bu derlemede henüz etkin değil: ZenvarLauncher uygulama kimliği eksik.")
        << setting;
  }
  EXPECT_TRUE(neighbours.jobs.empty());

  app.records.microsoft_client_id = " 0f8fad5b-d9cb-469f-a165-70867728950e ";
  // The saved setting and its form text are given the same value, so the check and the sign-in
  // work on one id. The outer spaces show that the id is trimmed before it is judged.
  app.microsoft_client_id_text = app.records.microsoft_client_id;
  CoreResult reply = handle_command(app, command::MicrosoftLogin{});

  ASSERT_TRUE(reply) << error_of(reply);
  EXPECT_TRUE(app.busy);
  only_job<job::DeviceLogin>();
}

TEST_F(AccountCommandsTest, AddMicrosoftAccountAnswersBeforeTheAccountIsListed) {
  // The account is handed over complete, with its id and kind already set, so the event can be
  // compared with it field for field.
  const Account account{Uuid::random_v4(), "Alex", "00112233445566778899aabbccddeeff", AccountKind::Microsoft};

  CoreResult reply = handle_command(app, command::AddMicrosoftAccount{account});

  ASSERT_TRUE(reply) << error_of(reply);
  // The reply is built before the account enters the records. The account travels as an event and
  // is listed when that event is handled, so a caller must not expect it in this state.
  EXPECT_TRUE(reply->state.accounts.empty());
  // Takes the event straight from the receiver, in place of the tick that would otherwise consume
  // it.
  std::optional<Event> sent = app.event_receiver.try_receive();
  ASSERT_TRUE(sent.has_value());
  auto* result = std::get_if<event::AccountResult>(&*sent);
  ASSERT_NE(result, nullptr);
  ASSERT_TRUE(result->result.has_value());
  EXPECT_EQ(*result->result, account);
}

TEST_F(AccountCommandsTest, SelectAndRemoveAccountLookTheAccountUp) {
  Account first = add_account("Birinci", true);
  Account second = add_account("Ikinci");
  // A fresh random id matches neither listed account, so both commands stop at the lookup and the
  // records stay as they are.
  EXPECT_EQ(error_of(handle_command(app, command::SelectAccount{Uuid::random_v4()})), kAccountNotFoundText);
  EXPECT_EQ(error_of(handle_command(app, command::RemoveAccount{Uuid::random_v4()})), kAccountNotFoundText);

  ASSERT_TRUE(handle_command(app, command::SelectAccount{second.id}));
  EXPECT_EQ(app.records.selected_account, second.id);

  // Removing an account that is not selected selects it first, then removes it.
  CoreResult reply = handle_command(app, command::RemoveAccount{first.id});
  ASSERT_TRUE(reply) << error_of(reply);
  EXPECT_EQ(app.records.accounts, std::vector<Account>{second});
  // The selection passed through the removed account on the way, then fell back to the one that
  // remains.
  EXPECT_EQ(app.records.selected_account, second.id);
}

TEST_F(AccountCommandsTest, RemoveAccountStopsWhenSelectingItFailed) {
  add_account("Birinci", true);
  Account second = add_account("Ikinci");
  // The second account is not selected, so the removal needs a selection first, and that selection
  // needs a save. With saving broken the command ends there.
  break_saving();

  CoreResult reply = handle_command(app, command::RemoveAccount{second.id});

  // The reply repeats the status left by the failed selection, and both accounts are still listed.
  EXPECT_EQ(error_of(reply), app.status);
  EXPECT_EQ(app.records.accounts.size(), 2u);
}

TEST_F(AccountCommandsTest, SaveSettingsFillsTheFormThenSaves) {
  // This form is turned down as a whole, so the memory text keeps its default of 4096 instead of
  // showing 512.
  Settings refused{"", "", "", 512};
  CoreResult refusal_reply = handle_command(app, command::SaveSettings{refused});
  ASSERT_FALSE(refusal_reply.has_value());
  EXPECT_EQ(app.memory_text, "4096") << "a refused form is not filled";

  Settings settings{"", "123456789012345678", "", 6144};
  CoreResult reply = handle_command(app, command::SaveSettings{settings});

  ASSERT_TRUE(reply) << error_of(reply);
  // The value passes through the form on its way to the records: 6144 becomes the text "6144",
  // which saving turns back into the number 6144.
  EXPECT_EQ(app.memory_text, "6144");
  EXPECT_EQ(app.discord_client_id_text, "123456789012345678");
  EXPECT_EQ(app.records.memory_mb, 6144u);
  EXPECT_EQ(app.records.discord_client_id, "123456789012345678");
  EXPECT_EQ(app.status, "Ayarlar kaydedildi.");
}

TEST_F(AccountCommandsTest, JavaAndLaunchNeedAnOfficialSelectedVersion) {
  make_launchable();
  app.selected_version.reset();
  // handle_command takes the commands by move, so each round needs a newly built list; reusing the
  // first one would pass moved-from commands.
  auto commands = [] {
    std::vector<Command> all;
    all.emplace_back(command::CheckJava{});
    all.emplace_back(command::InstallJava{});
    all.emplace_back(command::LaunchGame{});
    return all;
  };
  for (Command& command : commands()) {
    EXPECT_EQ(error_of(handle_command(app, std::move(command))), "Bir sürüm seçin.");
  }

  // The list was refreshed and no longer holds the selected version.
  app.selected_version = official_version("1.16.5");
  for (Command& command : commands()) {
    EXPECT_EQ(error_of(handle_command(app, std::move(command))), kVersionNotOfficialText);
  }
  // Covers both rounds: none of the six refused commands started a job.
  EXPECT_TRUE(neighbours.jobs.empty());
}

TEST_F(AccountCommandsTest, CheckJavaAndLaunchStartTheirJobs) {
  make_launchable();
  ASSERT_TRUE(handle_command(app, command::CheckJava{}));
  // Checking and installing Java share one job type, and this flag tells them apart.
  EXPECT_FALSE(only_job<job::Java>().install);

  // The fake records the job but does not finish it, so busy would stay set and block the launch.
  // Clearing the list lets only_job see the second job alone.
  app.busy = false;
  neighbours.jobs.clear();
  ASSERT_TRUE(handle_command(app, command::LaunchGame{}));
  only_job<job::Launch>();
}

TEST_F(AccountCommandsTest, ClientModCommandsDifferOnlyInTheInstallFlag) {
  add_account("Oyuncu", true);
  ASSERT_TRUE(handle_command(app, command::ZClientInstall{}));
  // Moved out of the recorded list because clearing that list below destroys its elements; a
  // reference would dangle by the time the versions are compared.
  job::Launch install = std::move(only_job<job::Launch>());
  EXPECT_TRUE(install.zclient);
  EXPECT_TRUE(install.install_only);

  app.busy = false;
  neighbours.jobs.clear();
  ASSERT_TRUE(handle_command(app, command::ZClientPlay{}));
  job::Launch& play = only_job<job::Launch>();
  EXPECT_TRUE(play.zclient);
  EXPECT_FALSE(play.install_only);
  // Both commands must settle on the same game version, or playing would start something other
  // than what was installed.
  EXPECT_EQ(play.version, install.version);
}

TEST_F(AccountCommandsTest, OpenExternalAnswersTheOpenersRefusal) {
  // The refusal is planted in the fake opener, so this shows that its text reaches the caller
  // unchanged, not how addresses are judged.
  neighbours.open_failure = "Harici bağlantı onaylı bir HTTPS alan adına ait değil.";
  EXPECT_EQ(error_of(handle_command(app, command::OpenExternal{"https://example.org/"})),
            "Harici bağlantı onaylı bir HTTPS alan adına ait değil.");
}

struct AddressCase {
  std::string address;
  bool accepted;
};

// One fixture for both outcomes: GetParam gives the address and whether it should be accepted, and
// the same command runs for each row.
class ServerAddressTest : public CommandTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(ServerAddressTest, IsCheckedBeforeItIsStored) {
  make_launchable();

  // The port is a separate argument, which is why an address that brings its own, such as
  // host:25565, is refused.
  CoreResult reply = handle_command(app, command::JoinServer{GetParam().address, 25565, false});

  if (GetParam().accepted) {
    ASSERT_TRUE(reply) << error_of(reply);
    job::Launch& launch = only_job<job::Launch>();
    ASSERT_TRUE(launch.join.has_value());
    // An accepted address reaches the launch job unchanged: no lower-casing, no trimming of the
    // final dot and no removal of brackets.
    EXPECT_EQ(launch.join->host, GetParam().address);
  } else {
    EXPECT_EQ(error_of(reply), kBadServerAddressText);
    // A refused address must leave no trace, neither as a stored target that a later launch could
    // pick up nor as a started job.
    EXPECT_FALSE(app.server_target.has_value());
    EXPECT_TRUE(neighbours.jobs.empty());
  }
}

// Names may have up to 253 characters, so 253 passes and 254 fails; a hyphen may stand inside but
// not at the start. IPv6 needs brackets: eight groups pass, nine fail, and seven fail without
// "::", which may appear once. A group has at most four hex digits, so 12345 fails, and an
// embedded IPv4 part must stay within 255, so 300 fails. The rows are named by index because
// GoogleTest names cannot hold dots, colons or brackets.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ServerAddressTest,
    ::testing::Values(AddressCase{"play.example.net", true}, AddressCase{"Mc-Server.example", true},
                      AddressCase{"localhost", true}, AddressCase{"192.168.1.20", true},
                      AddressCase{"example.net.", true}, AddressCase{std::string(253, 'a'), true},
                      AddressCase{"[::1]", true}, AddressCase{"[2001:db8::8a2e:370:7334]", true},
                      AddressCase{"[1:2:3:4:5:6:7:8]", true}, AddressCase{"[::ffff:192.0.2.1]", true},
                      AddressCase{"", false}, AddressCase{std::string(254, 'a'), false},
                      AddressCase{"-server", false}, AddressCase{"--demo", false},
                      AddressCase{"play example.net", false}, AddressCase{"host:25565", false},
                      AddressCase{"host;rm", false}, AddressCase{"sunucu.örnek", false},
                      AddressCase{"a\nb", false}, AddressCase{"::1", false}, AddressCase{"[]", false},
                      AddressCase{"[::1", false}, AddressCase{"[example.net]", false},
                      AddressCase{"[1:2:3:4:5:6:7:8:9]", false}, AddressCase{"[1::2::3]", false},
                      AddressCase{"[12345::1]", false}, AddressCase{"[::ffff:300.0.2.1]", false},
                      AddressCase{"[1:2:3:4:5:6:7]", false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace zenvar::testing
