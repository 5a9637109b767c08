/*
 * Checks how a Microsoft session's token is named, carried over from the legacy service name and
 * deleted. The migration reads the current entry first; only if that holds no token does it read
 * the legacy one, copy it and read the copy back before giving the token out. The legacy entry
 * survives every outcome tested here. Each test seeds a store of its own through put(), which
 * bypasses the scripted failures and the write counter.
 */
#include "auth/stored_sessions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scripted_store.h"

namespace zenvar {
namespace {

using testing::ScriptedStore;

constexpr const char* kUser = testing::kScriptedUser;
// Each failure says first that nothing was lost, then why the keyring could not help.
const std::string kReadFailed = "Anahtarlıktaki oturum kayıtları okunamadı; eski kayıtlar korunuyor: " +
                                ScriptedStore::failure().text();
// Used when the write itself reports a failure, so the keyring's reason follows.
const std::string kWriteFailed = "Anahtarlıktaki oturum kaydı yeni adla yazılamadı; eski kayıt korunuyor: " +
                                 ScriptedStore::failure().text();
// Carries no reason from the keyring, since no call failed: the copy was merely missing or
// different when read back.
constexpr const char* kNotVerified = "Anahtarlıktaki yeni oturum kaydı doğrulanamadı; eski kayıt korunuyor.";

// The id is parsed from upper case, yet the entry's user is the lower-case kUser. A name that kept
// the spelling would miss entries stored under the other one.
TEST(MicrosoftSessionEntry, NamedByTheAccountIdUnderTheCurrentService) {
  Account account;
  account.id = *Uuid::parse("0F8FAD5B-D9CB-469F-A165-70867728950E");
  account.kind = AccountKind::Microsoft;
  auto entry = microsoft_session_entry(account);
  ASSERT_TRUE(entry) << entry.error().text();
  EXPECT_EQ(entry->service(), "ZenvarLauncher.Microsoft");
  EXPECT_EQ(entry->user(), kUser);
}

TEST(MigrateCredentialTarget, CurrentTokenWinsAndNothingIsWritten) {
  ScriptedStore store;
  store.put(kMicrosoftCredentialService, "current");
  store.put(kLegacyMicrosoftCredentialService, "legacy");
  EXPECT_EQ(migrate_credential_target(store, kUser).value(), "current");
  // Seeding with put() is not counted, so zero means the migration itself wrote nothing.
  EXPECT_EQ(store.writes, 0);
  EXPECT_EQ(store.get(kMicrosoftCredentialService), "current");
}

TEST(MigrateCredentialTarget, LegacyTokenIsCopiedReadBackAndKept) {
  for (const bool current_empty : {false, true}) {
    SCOPED_TRACE(current_empty ? "empty current entry" : "no current entry");
    ScriptedStore store;
    // An empty current entry must count as no token, or it would hide the legacy one.
    if (current_empty) store.put(kMicrosoftCredentialService, "");
    store.put(kLegacyMicrosoftCredentialService, "legacy-token");
    EXPECT_EQ(migrate_credential_target(store, kUser).value(), "legacy-token");
    EXPECT_EQ(store.get(kMicrosoftCredentialService), "legacy-token");
    EXPECT_EQ(store.get(kLegacyMicrosoftCredentialService), "legacy-token");
    EXPECT_EQ(migrate_credential_target(store, kUser).value(), "legacy-token");
    EXPECT_EQ(store.writes, 1);  // the second call finds the copy
  }
}

TEST(MigrateCredentialTarget, NothingWhenNeitherNameHoldsAToken) {
  for (const bool legacy_empty : {false, true}) {
    ScriptedStore store;
    if (legacy_empty) store.put(kLegacyMicrosoftCredentialService, "");
    // Finding nothing is a success without a value, not an error; an empty legacy entry counts as
    // nothing and is not copied.
    EXPECT_EQ(migrate_credential_target(store, kUser).value(), std::nullopt);
    EXPECT_EQ(store.writes, 0);
    EXPECT_EQ(store.get(kMicrosoftCredentialService), std::nullopt);
  }
}

TEST(MigrateCredentialTarget, FailuresKeepTheLegacyEntry) {
  struct Case {
    const char* name;
    std::set<std::string> failing_reads;
    ScriptedStore::Write write;
    std::string error;
  };
  // Drop reports success but stores nothing, and Alter stores "legacy-tokenx"; only reading back
  // reveals either. StoreThenBreakReads lets the first read of the current name pass and fails the
  // one after the write, hence the read error.
  const Case cases[] = {
      {"current unreadable", {"ZenvarLauncher.Microsoft"}, ScriptedStore::Write::Store, kReadFailed},
      {"legacy unreadable", {"ZLauncher.Microsoft"}, ScriptedStore::Write::Store, kReadFailed},
      {"write fails", {}, ScriptedStore::Write::Fail, kWriteFailed},
      {"copy missing", {}, ScriptedStore::Write::Drop, kNotVerified},
      {"copy differs", {}, ScriptedStore::Write::Alter, kNotVerified},
      {"copy unreadable", {}, ScriptedStore::Write::StoreThenBreakReads, kReadFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedStore store;
    store.put(kLegacyMicrosoftCredentialService, "legacy-token");
    store.failing_read_services = c.failing_reads;
    store.write_outcome = c.write;
    auto result = migrate_credential_target(store, kUser);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text(), c.error);
    // get() reads past the scripted failures, so it works even in the case where the legacy name
    // is unreadable.
    EXPECT_EQ(store.get(kLegacyMicrosoftCredentialService), "legacy-token");
  }
}

TEST(MigrateCredentialTarget, EntryNameOverThePlatformLimitIsTheLayersError) {
  ScriptedStore store;
  // One character over the limit of 512; the error passes on the credential layer's own text.
  auto result = migrate_credential_target(store, std::string(513, 'a'));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(),
            "Bu bilgi masaüstünün anahtarlığında saklanamaz: Attribute 'user' is longer than platform limit of 512 chars");
}

TEST(DeleteMicrosoftSession, RemovesOnlyTheCurrentEntryOfAMicrosoftAccount) {
  ScriptedStore store;
  store.put(kMicrosoftCredentialService, "token");
  store.put(kLegacyMicrosoftCredentialService, "legacy");
  // Has the same id as the seeded entries, so only its kind keeps the token from being deleted in
  // the first call.
  Account account{*Uuid::parse(kUser), "Alex", "853c80ef3c3749fdaa49938b674adae6", AccountKind::Local};

  ASSERT_TRUE(delete_microsoft_session(store, account));  // a local account has no session
  EXPECT_EQ(store.get(kMicrosoftCredentialService), "token");
  account.kind = AccountKind::Microsoft;
  ASSERT_TRUE(delete_microsoft_session(store, account));
  EXPECT_EQ(store.get(kMicrosoftCredentialService), std::nullopt);
  EXPECT_EQ(store.get(kLegacyMicrosoftCredentialService), "legacy");
  EXPECT_TRUE(delete_microsoft_session(store, account));  // already gone
}

}  // namespace
}  // namespace zenvar
