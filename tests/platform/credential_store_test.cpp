#include "platform/credential_store.h"

#include <libsecret/secret.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/session_bus.h"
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
      // The player reads our text; the rule broken is only its cause.
      ASSERT_FALSE(opened) << c.user.size();
      EXPECT_EQ(opened.error().message(), kNotStorableText);
      ASSERT_NE(opened.error().cause(), nullptr);
      EXPECT_EQ(opened.error().cause()->text(), c.error);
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
  EXPECT_EQ(not_text.error().text(),
            "Bu bilgi masaüstünün anahtarlığında saklanamaz: Attribute 'secret' is not valid text for platform secure "
            "storage");
  EXPECT_FALSE(store->write(target, std::string("secret\0nul", 11)));
  EXPECT_EQ(store->read(target).value(), long_secret);  // left as it was
}

// Each operation of the store fails with the same text, the check before a write too.
void expect_every_operation_fails(CredentialStore& store, std::string_view text) {
  const CredentialEntry target = entry("ZenvarLauncher.Test", "0f8fad5b-d9cb-469f-a165-70867728950e");
  auto writable = store.check_writable();
  ASSERT_FALSE(writable);
  EXPECT_EQ(writable.error().text(), text);
  auto written = store.write(target, "never-stored-secret");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().text(), text);
  auto read = store.read(target);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().text(), text);
  auto removed = store.remove(target);
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().text(), text);
}

// The memory store stands for the keyring in each of its states, failing as the Secret Service
// store does in it, and works again with its entries once the problem is gone.
TEST(MemoryCredentialStore, StandsForEachKeyringState) {
  const std::pair<KeyringProblem, std::string_view> states[] = {
      {KeyringProblem::Unavailable, kKeyringUnavailableText}, {KeyringProblem::Locked, kKeyringLockedText},
      {KeyringProblem::NoKeyring, kNoDefaultKeyringText},     {KeyringProblem::NoAnswer, kKeyringNoAnswerText},
      {KeyringProblem::Refused, kKeyringRefusedText},
  };
  MemoryCredentialStore store;
  const CredentialEntry target = entry("ZenvarLauncher.Test", "0f8fad5b-d9cb-469f-a165-70867728950e");
  ASSERT_TRUE(store.write(target, "kept-token"));
  for (const auto& [problem, text] : states) {
    SCOPED_TRACE(text);
    store.simulate(problem);
    expect_every_operation_fails(store, text);
  }
  store.simulate(std::nullopt);
  EXPECT_TRUE(store.check_writable());
  EXPECT_EQ(store.read(target).value(), "kept-token");
}

TEST(SecretServiceStoreWithoutService, FailsClearlyAndKeepsNothingElsewhere) {
  const testing::TempDir folder;
  const testing::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder / "no-bus").string());
  auto store = make_secret_service_store();
  const CredentialEntry target = entry("ZenvarLauncher.Test", "0f8fad5b-d9cb-469f-a165-70867728950e");

  const std::string unavailable =
      "Masaüstünün anahtarlığı (Secret Service) kullanılamıyor. Oturumlar ve anahtarlar yalnızca orada saklanır; "
      "anahtarlığı çalışan bir masaüstü oturumunda yeniden deneyin: ";
  auto written = store->write(target, "never-stored-secret");
  ASSERT_FALSE(written);
  EXPECT_TRUE(written.error().text().starts_with(unavailable)) << written.error().text();
  EXPECT_EQ(written.error().text().find("never-stored-secret"), std::string::npos);
  auto read = store->read(target);
  ASSERT_FALSE(read);
  EXPECT_TRUE(read.error().text().starts_with(unavailable)) << read.error().text();
  EXPECT_FALSE(store->remove(target));
  EXPECT_TRUE(fs::is_empty(folder.path()));  // no file written in place of the keyring
}

// Without a session bus GLib would start one through dbus-launch, found along PATH; the store
// never lets it.
TEST(SecretServiceStoreWithoutService, NeverStartsASessionBus) {
  const testing::TempDir folder;
  const fs::path marker = folder / "dbus-launch-ran";
  testing::write_file(folder / "bin" / "dbus-launch", "#!/bin/sh\ntouch '" + marker.string() + "'\nsleep 30\n");
  fs::permissions(folder / "bin" / "dbus-launch", fs::perms::owner_all);
  fs::create_directory(folder / "runtime");
  const testing::ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  const testing::ScopedEnv runtime("XDG_RUNTIME_DIR", (folder / "runtime").string());
  const testing::ScopedEnv path("PATH", (folder / "bin").string());

  auto store = make_secret_service_store();
  expect_every_operation_fails(*store, "Masaüstünün anahtarlığı (Secret Service) kullanılamıyor. Oturumlar ve anahtarlar yalnızca orada saklanır; "
                                   "anahtarlığı çalışan bir masaüstü oturumunda yeniden deneyin: " + std::string(kNoSessionBusText));
  EXPECT_FALSE(session_bus_usable());
  EXPECT_FALSE(fs::exists(marker));
}

TEST(SecretServiceStoreWithoutService, ABusWithoutTheServiceFailsAtOnce) {
  if (!testing::in_keyring_session()) {
    if (auto missing = testing::keyring_tools_missing()) GTEST_SKIP() << *missing;
    testing::rerun_in_keyring_session("SecretServiceStoreWithoutService.ABusWithoutTheServiceFailsAtOnce",
                                      testing::BusActivation::None);
    return;
  }
  auto store = make_secret_service_store();
  const CredentialEntry target = entry("ZenvarLauncher.Test", "0f8fad5b-d9cb-469f-a165-70867728950e");
  // Not available, said at once, and why in our words; the bus's own English reason ("… was not
  // provided by any .service files") only as the last cause.
  auto read = store->read(target);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message(), kKeyringUnavailableText);
  ASSERT_NE(read.error().cause(), nullptr);
  EXPECT_EQ(read.error().cause()->message(), kNoSecretServiceText) << read.error().text();
  const Error* bus_reason = read.error().cause()->cause();
  ASSERT_NE(bus_reason, nullptr) << read.error().text();
  EXPECT_NE(bus_reason->message().find("org.freedesktop.secrets"), std::string::npos) << read.error().text();
  EXPECT_EQ(bus_reason->cause(), nullptr);
  EXPECT_FALSE(store->write(target, "secret"));
  EXPECT_FALSE(store->check_writable());
}

// Owns the Secret Service's name on the session bus and swallows every call made to it.
class MuteSecretService {
 public:
  MuteSecretService() {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (address == nullptr) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
      return;
    }
    connection_ = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    if (connection_ == nullptr) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
      return;
    }
    g_dbus_connection_add_filter(connection_, swallow_calls, nullptr, nullptr);
    GVariant* owned = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", "org.freedesktop.secrets", 4u), nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (owned == nullptr) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
      return;
    }
    g_variant_unref(owned);
  }
  ~MuteSecretService() {
    if (connection_ != nullptr) g_object_unref(connection_);
  }
  MuteSecretService(const MuteSecretService&) = delete;
  MuteSecretService& operator=(const MuteSecretService&) = delete;

 private:
  static GDBusMessage* swallow_calls(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) {
    if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
      g_object_unref(message);
      return nullptr;
    }
    return message;
  }

  GDBusConnection* connection_ = nullptr;
};

TEST(SecretServiceStoreWithoutService, AServiceThatNeverAnswersFailsAtTheDeadline) {
  if (!testing::in_keyring_session()) {
    if (auto missing = testing::keyring_tools_missing()) GTEST_SKIP() << *missing;
    testing::rerun_in_keyring_session("SecretServiceStoreWithoutService.AServiceThatNeverAnswersFailsAtTheDeadline",
                                      testing::BusActivation::None);
    return;
  }
  const MuteSecretService mute;
  auto store = make_secret_service_store(std::chrono::milliseconds(300));
  expect_every_operation_fails(*store, kKeyringNoAnswerText);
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
  EXPECT_TRUE(store->check_writable());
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

// A locked keyring is never unlocked through a prompt that nobody may see: every operation
// fails at once.
TEST(SecretServiceStore, ALockedKeyringFailsWithoutAPrompt) {
  if (!testing::in_keyring_session()) {
    if (auto missing = testing::keyring_tools_missing()) GTEST_SKIP() << *missing;
    testing::rerun_in_keyring_session("SecretServiceStore.ALockedKeyringFailsWithoutAPrompt");
    return;
  }
  const testing::KeyringDaemon keyring;
  ASSERT_TRUE(keyring.ready()) << keyring.log();
  auto store = make_secret_service_store();
  const CredentialEntry target = entry("ZenvarLauncher.Test", "0f8fad5b-d9cb-469f-a165-70867728950e");
  ASSERT_TRUE(store->write(target, "kept-token"));

  ASSERT_TRUE(keyring.lock());

  expect_every_operation_fails(*store, kKeyringLockedText);
  // An entry that was never written is not known to be absent either while the keyring is locked.
  const CredentialEntry other = entry("ZenvarLauncher.Other", "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_EQ(store->read(other).error().text(), kKeyringLockedText);
}

// A desktop whose keyring daemon started before the user unlocked it (no login, an automatic
// login without the keyring's password): the entries of its locked login keyring are neither
// read nor taken for absent, and nothing is written beside them.
TEST(SecretServiceStore, AKeyringThatStartedLockedHidesNothingAsAbsent) {
  if (!testing::in_keyring_session()) {
    if (auto missing = testing::keyring_tools_missing()) GTEST_SKIP() << *missing;
    testing::rerun_in_keyring_session("SecretServiceStore.AKeyringThatStartedLockedHidesNothingAsAbsent");
    return;
  }
  auto store = make_secret_service_store();
  const CredentialEntry target = entry("ZenvarLauncher.Test", "0f8fad5b-d9cb-469f-a165-70867728950e");
  {
    const testing::KeyringDaemon unlocked;
    ASSERT_TRUE(unlocked.ready()) << unlocked.log();
    ASSERT_TRUE(store->write(target, "kept-token"));
  }
  secret_service_disconnect();  // the next call meets the new daemon, not the old one's session
  const testing::KeyringDaemon keyring(testing::KeyringStart::Locked);
  ASSERT_TRUE(keyring.ready()) << keyring.log();
  expect_every_operation_fails(*store, kKeyringLockedText);
}

// A keyring daemon that has no keyring yet (a desktop that never made one): there is nothing to
// read, and a new entry has nowhere to go without a prompt, which the launcher never raises.
TEST(SecretServiceStore, WithoutADefaultKeyringNothingIsFoundAndNothingWritten) {
  if (!testing::in_keyring_session()) {
    if (auto missing = testing::keyring_tools_missing()) GTEST_SKIP() << *missing;
    testing::rerun_in_keyring_session("SecretServiceStore.WithoutADefaultKeyringNothingIsFoundAndNothingWritten");
    return;
  }
  const testing::KeyringDaemon keyring(testing::KeyringStart::Locked);
  ASSERT_TRUE(keyring.ready()) << keyring.log();
  auto store = make_secret_service_store();
  const CredentialEntry target = entry("ZenvarLauncher.Test", "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_EQ(store->read(target).value(), std::nullopt);
  EXPECT_EQ(store->remove(target).value(), false);
  EXPECT_EQ(store->check_writable().error().text(), kNoDefaultKeyringText);
  EXPECT_EQ(store->write(target, "never-stored").error().text(), kNoDefaultKeyringText);
}

}  // namespace
}  // namespace zenvar::platform
