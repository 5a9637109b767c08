#pragma once

// An in-memory credential store that fails, drops or alters on demand, for the tests of the
// stored Microsoft sessions.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/credential_store.h"

namespace zenvar::testing {

// The user (an account id) whose entries put() and get() reach.
inline constexpr const char* kScriptedUser = "0f8fad5b-d9cb-469f-a165-70867728950e";

// The in-memory store with failures on demand.
class ScriptedStore final : public platform::CredentialStore {
 public:
  // The failure it answers with, as the keyring states it.
  static Error failure() { return platform::keyring_error(platform::KeyringProblem::Refused, Error("test")); }

  enum class Write { Store, Fail, Drop, Alter, StoreThenBreakReads };

  std::set<std::string> failing_read_services;
  Write write_outcome = Write::Store;
  int writes = 0;

  void put(std::string_view service, std::string_view secret) {
    ASSERT_TRUE(inner_->write(platform::CredentialEntry::open(service, kScriptedUser).value(), secret));
  }
  std::optional<std::string> get(std::string_view service) {
    return inner_->read(platform::CredentialEntry::open(service, kScriptedUser).value()).value();
  }

 protected:
  Result<std::optional<std::string>> read_secret(const platform::CredentialEntry& entry) override {
    if (failing_read_services.contains(entry.service())) return std::unexpected(failure());
    return inner_->read(entry);
  }
  Status write_secret(const platform::CredentialEntry& entry, std::string_view secret) override {
    ++writes;
    switch (write_outcome) {
      case Write::Fail:
        return std::unexpected(failure());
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

}  // namespace zenvar::testing
