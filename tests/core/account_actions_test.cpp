/*
 * Sends account and sign-in actions one at a time to an App whose neighbours record calls instead
 * of doing the work, then reads the records, the status text and the recorded jobs. Typed input
 * takes two steps: a Set action fills a text field, and the Add or Login action that follows reads
 * it from there, so their order matters. Failures are arranged before the action, by making saves
 * fail or by giving the session store an error to answer. Accounts placed with listed_account
 * bypass saving, so the revision counts what the actions themselves saved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/action_fixture.h"

namespace zenvar::action_test {
namespace {

using AccountActionsTest = CoreActionTest;

TEST_F(AccountActionsTest, LocalAccountDuplicatesAreFoldedByAsciiCaseWithinTheirKind) {
  struct Case {
    const char* name;
    AccountKind existing_kind;
    const char* existing_name;
    const char* typed;
    const char* status;
  };
  const Case cases[] = {
      {"local name in other case", AccountKind::Local, "steve_1", "  STEVE_1 ", "Bu yerel hesap zaten var."},
      {"Microsoft account of that name", AccountKind::Microsoft, "Steve_1", "Steve_1", "Yerel hesap eklendi."},
      {"name the game refuses", AccountKind::Local, "Alex", "Al",
       "Oyuncu adı 3–16 karakter olmalı; yalnızca harf, rakam ve alt çizgi kullanılabilir."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows share one App, so the records start empty again; otherwise an account added by one row
    // would count as a duplicate or spoil the size check in the next.
    app.records = State{};
    const Account existing = listed_account(c.existing_name, c.existing_kind);
    act(action::SetAccountName{c.typed});
    act(action::AddLocalAccount{});
    EXPECT_EQ(app.status, c.status);
    // The expected status decides the branch: the accepted row ends with two accounts, the refused
    // rows keep the single one listed beforehand.
    const bool added = std::string(c.status) == "Yerel hesap eklendi.";
    ASSERT_EQ(app.records.accounts.size(), added ? 2u : 1u);
    if (added) {
      const Account& account = app.records.accounts.back();
      EXPECT_EQ(account.name, c.typed);
      EXPECT_EQ(account.kind, AccountKind::Local);
      EXPECT_EQ(app.records.selected_account, account.id);
      EXPECT_EQ(app.account_name, "");
    } else {
      EXPECT_EQ(app.records.selected_account, existing.id);
      // A refusal leaves the text exactly as typed, outer spaces included ("  STEVE_1 "), so the
      // user can correct it; success empties the field.
      EXPECT_EQ(app.account_name, c.typed);
    }
  }
}

TEST_F(AccountActionsTest, RemoveAccountDeletesTheSessionOnceTheRecordsNoLongerListIt) {
  // Listed without being selected, so the selection rests on the Microsoft account below.
  // RemoveAccount carries no id and works on the selected account.
  const Account first = listed_account("Alex", AccountKind::Local, false);
  const Account removed = listed_account("Steve", AccountKind::Microsoft);
  act(action::RemoveAccount{});
  EXPECT_EQ(app.records.accounts, std::vector<Account>{first});
  EXPECT_EQ(app.records.selected_account, first.id);
  EXPECT_EQ(neighbours.deleted_sessions, std::vector<Uuid>{removed.id});
  // One save for the whole removal: the account and the selection change together, and listing the
  // accounts did not raise the revision.
  EXPECT_EQ(app.revision, 1u);

  // The selection had moved to the remaining account, so the same action now removes that one and
  // leaves nothing selected.
  act(action::RemoveAccount{});
  EXPECT_TRUE(app.records.accounts.empty());
  EXPECT_EQ(app.records.selected_account, std::nullopt);
}

// A local account that cannot be saved says that the account was not added, then why.
TEST_F(AccountActionsTest, ALocalAccountWhoseSaveFailsSaysItWasNotAdded) {
  break_saving();
  act(action::SetAccountName{"Steve_1"});
  act(action::AddLocalAccount{});
  EXPECT_TRUE(app.records.accounts.empty());
  EXPECT_TRUE(app.status.starts_with("Hesap eklenemedi: ")) << app.status;
}

TEST_F(AccountActionsTest, RemoveAccountWhoseSaveFailsKeepsTheAccountAndItsSession) {
  const Account account = listed_account("Steve", AccountKind::Microsoft);
  break_saving();
  act(action::RemoveAccount{});
  EXPECT_EQ(app.records.accounts, std::vector<Account>{account});
  // The session goes after a successful save. Deleting it first would leave a listed account that
  // can no longer sign in.
  EXPECT_TRUE(neighbours.deleted_sessions.empty());
  EXPECT_TRUE(app.status.starts_with("Kaydedilemedi: ")) << app.status;
}

TEST_F(AccountActionsTest, RemoveAccountReportsASessionThatCouldNotBeDeleted) {
  listed_account("Steve", AccountKind::Microsoft);
  neighbours.session_delete_failure = "Kimlik deposu yanıt vermedi";
  act(action::RemoveAccount{});
  // A failed session deletion does not bring the account back: the save has already happened, and
  // the status reports what was left behind.
  EXPECT_TRUE(app.records.accounts.empty());
  EXPECT_EQ(app.status, "Oturum kaldırılamadı: Kimlik deposu yanıt vermedi: erişim reddedildi");
}

TEST_F(AccountActionsTest, MicrosoftLoginNeedsAUsableClientId) {
  struct Case {
    const char* client_id;
    const char* status;
  };
  // This build has no built-in client id, so a blank setting leaves the sign-in without one.
  const Case cases[] = {
      {"  ", "Microsoft girişi bu derlemede henüz etkin değil: ZenvarLauncher uygulama kimliği eksik."},
      {"abc", "Microsoft uygulama kimliği geçersiz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.client_id);
    act(action::SetMicrosoftClientId{c.client_id});
    act(action::MicrosoftLogin{});
    EXPECT_EQ(app.status, c.status);
    EXPECT_FALSE(app.busy);
    EXPECT_TRUE(neighbours.jobs.empty());
  }
}

TEST_F(AccountActionsTest, MicrosoftLoginStartsTheSignInWithAFreshCancelFlag) {
  const CancelFlag previous = app.cancel_flag;
  // Raises the old flag, as an earlier cancel would. If the sign-in reused it, the new job would
  // start already cancelled.
  previous->store(true);
  act(action::SetMicrosoftClientId{" 0f5d2c1e-1111-4222-8333-444455556666 "});
  act(action::MicrosoftLogin{});
  EXPECT_TRUE(app.busy);
  EXPECT_EQ(app.status, "Microsoft giriş sayfası açılıyor…");
  EXPECT_EQ(app.records.microsoft_client_id, "0f5d2c1e-1111-4222-8333-444455556666");
  const auto* login = last_job<job::DeviceLogin>();
  ASSERT_NE(login, nullptr);
  // The job and the App must share one flag object, since a later Cancel raises the App's flag and
  // the job sees it through this share.
  EXPECT_EQ(login->cancel, app.cancel_flag);
  EXPECT_NE(login->cancel, previous);
  EXPECT_FALSE(login->cancel->load());
  EXPECT_EQ(login->lock, app.instance_lock);
}

}  // namespace
}  // namespace zenvar::action_test
