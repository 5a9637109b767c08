#include "platform/credential_store.h"

#include <libsecret/secret.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/keyring_session.h"
#include "support/temp_dir.h"

namespace zenvar::platform {
namespace {

namespace fs = std::filesystem;

CredentialEntry entry(std::string_view service, std::string_view user) {
  auto opened = CredentialEntry::open(service, user);
  if (!opened) ADD_FAILURE() << opened.error().text();
  return opened.value();
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// What every store must do with entries; run against the memory store here and against the
// Secret Service in a session of its own below.
void check_entry_behaviour(CredentialStore& store) {
  const CredentialEntry first = entry("ZenvarLauncher.Test", "0f8fad5b-d9cb-469f-a165-70867728950e");
  const CredentialEntry same_user_other_service = entry("ZLauncher.Test", first.user());
  const CredentialEntry same_service_other_user = entry(first.service(), "7c9e6679-7425-40de-944b-e07fc1f90ae7");

  auto absent = store.read(first);
  ASSERT_TRUE(absent) << absent.error().text();
  EXPECT_EQ(*absent, std::nullopt);

  ASSERT_TRUE(store.write(first, "token-1"));
  ASSERT_TRUE(store.write(first, "token-2 ğüşİ"));  // replaces, never a second entry
  ASSERT_TRUE(store.write(same_user_other_service, ""));
  EXPECT_EQ(store.read(first).value(), "token-2 ğüşİ");
  EXPECT_EQ(store.read(same_user_other_service).value(), "");  // an empty secret is still an entry
  EXPECT_EQ(store.read(same_service_other_user).value(), std::nullopt);

  EXPECT_EQ(store.remove(first).value(), true);
  EXPECT_EQ(store.remove(first).value(), false);
  EXPECT_EQ(store.read(first).value(), std::nullopt);
  EXPECT_EQ(store.read(same_user_other_service).value(), "");
  EXPECT_EQ(store.remove(same_user_other_service).value(), true);
}

TEST(CredentialEntry, NamesWithinTheStrictestPlatformLimits) {
  EXPECT_EQ(entry("ZenvarLauncher.Microsoft", "0f8fad5b-d9cb-469f-a165-70867728950e").target_name(),
            "0f8fad5b-d9cb-469f-a165-70867728950e.ZenvarLauncher.Microsoft");

  struct Case {
    std::string service;
    std::string user;
    const char* error;  // nullptr: opens
  };
  const std::string emoji = "\xF0\x9F\x98\x80";  // one character, two UTF-16 code units
  const Case cases[] = {
      {"S", std::string(512, 'u'), nullptr},
      {"S", std::string(513, 'u'), "Attribute 'user' is longer than platform limit of 512 chars"},
      {"S", repeat("ğ", 512), nullptr},  // counted in characters, not bytes
      {"S", repeat(emoji, 257), "Attribute 'user' is longer than platform limit of 512 chars"},
      {std::string(32767 - 2, 's'), "u", nullptr},
      {std::string(32767 - 1, 's'), "u", "Attribute 'target' is longer than platform limit of 32767 chars"},
      {"S", "bad\xFF", "Attribute 'user' is not valid text for platform secure storage"},
      {"S", std::string("nul\0inside", 10), "Attribute 'user' is not valid text for platform secure storage"},
      {"bad\xC0\x80", "u", "Attribute 'service' is not valid text for platform secure storage"},
  };
  for (const Case& c : cases) {
    auto opened = CredentialEntry::open(c.service, c.user);
    if (c.error == nullptr) {
      EXPECT_TRUE(opened) << opened.error().text();
    } else {
      ASSERT_FALSE(opened) << c.user.size();
      EXPECT_EQ(opened.error().text(), c.error);
    }
  }
}

TEST(MemoryCredentialStore, KeepsEntriesApartByServiceAndUser) {
  auto store = make_memory_credential_store();
  check_entry_behaviour(*store);
}

TEST(MemoryCredentialStore, KeepsLongSecretsAndRefusesNonTextWithoutNamingIt) {
  auto store = make_memory_credential_store();
  const CredentialEntry target = entry("ZenvarLauncher.Microsoft", "0f8fad5b-d9cb-469f-a165-70867728950e");

  const std::string long_secret = repeat("M.C-token_", 2000);  // far beyond the Windows store's 1,280 units
  ASSERT_TRUE(store->write(target, long_secret));
  auto not_text = store->write(target, "secret-\xFF");
  ASSERT_FALSE(not_text);
  EXPECT_EQ(not_text.error().text(), "Attribute 'secret' is not valid text for platform secure storage");
  EXPECT_FALSE(store->write(target, std::string("secret\0nul", 11)));
  EXPECT_EQ(store->read(target).value(), long_secret);  // left as it was
}

TEST(SecretServiceStoreWithoutService, FailsClearlyAndKeepsNothingElsewhere) {
  const testing::TempDir folder;
  const testing::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder / "no-bus").string());
  auto store = make_secret_service_store();
  const CredentialEntry target = entry("ZenvarLauncher.Test", "0f8fad5b-d9cb-469f-a165-70867728950e");

  auto written = store->write(target, "never-stored-secret");
  ASSERT_FALSE(written);
  EXPECT_TRUE(written.error().text().starts_with("Couldn't access platform secure storage: "))
      << written.error().text();
  EXPECT_EQ(written.error().text().find("never-stored-secret"), std::string::npos);
  auto read = store->read(target);
  ASSERT_FALSE(read);
  EXPECT_TRUE(read.error().text().starts_with("Couldn't access platform secure storage: "));
  EXPECT_FALSE(store->remove(target));
  EXPECT_TRUE(fs::is_empty(folder.path()));  // no file written in place of the keyring
}

TEST(SecretServiceStore, KeepsEntriesInTheUsersKeyring) {
  if (!testing::in_keyring_session()) {
    if (auto missing = testing::keyring_tools_missing()) GTEST_SKIP() << *missing;
    testing::rerun_in_keyring_session("SecretServiceStore.KeepsEntriesInTheUsersKeyring");
    return;
  }
  const testing::KeyringDaemon keyring;
  ASSERT_TRUE(keyring.ready()) << keyring.log();

  auto store = make_secret_service_store();
  check_entry_behaviour(*store);

  const CredentialEntry target = entry("ZenvarLauncher.Microsoft", "0f8fad5b-d9cb-469f-a165-70867728950e");
  ASSERT_TRUE(store->write(target, "refresh-token"));
  // The item is found by the two attributes alone, as other programs of the desktop see it.
  const SecretSchema by_attributes = {
      "any",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"user", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
  };
  GError* error = nullptr;
  gchar* found = secret_password_lookup_sync(&by_attributes, nullptr, &error, "service", "ZenvarLauncher.Microsoft",
                                             "user", "0f8fad5b-d9cb-469f-a165-70867728950e", nullptr);
  ASSERT_EQ(error, nullptr) << error->message;
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found, "refresh-token");
  secret_password_free(found);

  // Refresh tokens of several kilobytes are kept whole.
  const std::string long_token = repeat("MCtoken-", 1024);
  ASSERT_TRUE(store->write(target, long_token));
  EXPECT_EQ(store->read(target).value(), long_token);
}

}  // namespace
}  // namespace zenvar::platform
