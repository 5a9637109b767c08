#include "auth/stored_sessions.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace zenvar {
namespace {

constexpr const char* kUser = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kReadFailed = "Windows kimlik bilgileri okunamadı; eski kayıtlar korunuyor.";
constexpr const char* kWriteFailed = "Windows kimlik bilgisi yeni adla yazılamadı; eski kayıt korunuyor.";
constexpr const char* kNotVerified = "Yeni Windows kimlik bilgisi doğrulanamadı; eski kayıt korunuyor.";

// The in-memory store with failures on demand.
class ScriptedStore final : public platform::CredentialStore {
 public:
  enum class Write { Store, Fail, Drop, Alter, StoreThenBreakReads };

  std::set<std::string> failing_read_services;
  Write write_outcome = Write::Store;
  int writes = 0;

  void put(std::string_view service, std::string_view secret) {
    ASSERT_TRUE(inner_->write(platform::CredentialEntry::open(service, kUser).value(), secret));
  }
  std::optional<std::string> get(std::string_view service) {
    return inner_->read(platform::CredentialEntry::open(service, kUser).value()).value();
  }

 protected:
  Result<std::optional<std::string>> read_secret(const platform::CredentialEntry& entry) override {
    if (failing_read_services.contains(entry.service())) return fail("Platform secure storage failure: test");
    return inner_->read(entry);
  }
  Status write_secret(const platform::CredentialEntry& entry, std::string_view secret) override {
    ++writes;
    switch (write_outcome) {
      case Write::Fail:
        return fail("Platform secure storage failure: test");
      case Write::Drop:
        return {};
      case Write::Alter:
        return inner_->write(entry, std::string(secret) + "x");
      case Write::StoreThenBreakReads:
        failing_read_services.insert(entry.service());
        return inner_->write(entry, secret);
      case Write::Store:
        break;
    }
    return inner_->write(entry, secret);
  }
  Result<bool> remove_secret(const platform::CredentialEntry& entry) override { return inner_->remove(entry); }

 private:
  std::unique_ptr<platform::CredentialStore> inner_ = platform::make_memory_credential_store();
};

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
  EXPECT_EQ(store.writes, 0);
  EXPECT_EQ(store.get(kMicrosoftCredentialService), "current");
}

TEST(MigrateCredentialTarget, LegacyTokenIsCopiedReadBackAndKept) {
  for (const bool current_empty : {false, true}) {
    SCOPED_TRACE(current_empty ? "empty current entry" : "no current entry");
    ScriptedStore store;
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
    const char* error;
  };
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
    EXPECT_EQ(store.get(kLegacyMicrosoftCredentialService), "legacy-token");
  }
}

TEST(MigrateCredentialTarget, EntryNameOverThePlatformLimitIsTheLayersError) {
  ScriptedStore store;
  auto result = migrate_credential_target(store, std::string(513, 'a'));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), "Attribute 'user' is longer than platform limit of 512 chars");
}

}  // namespace
}  // namespace zenvar
