#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/error.h"

namespace zenvar::platform {

// One entry of the system's credential store, named by a service and a user. Opening checks the
// names against the limits of the strictest platform the launcher runs on (the Windows
// Credential Manager), so an entry that works on one system works on every other:
// the user at most 512 UTF-16 code units, the entry's target name "<user>.<service>" at most
// 32,767, both valid UTF-8 without NUL characters.
class CredentialEntry {
 public:
  static Result<CredentialEntry> open(std::string_view service, std::string_view user);

  const std::string& service() const { return service_; }
  const std::string& user() const { return user_; }
  // "<user>.<service>": the entry's target name, also its label where the store shows one.
  std::string target_name() const { return user_ + "." + service_; }

 private:
  CredentialEntry(std::string service, std::string user) : service_(std::move(service)), user_(std::move(user)) {}
  std::string service_;
  std::string user_;
};

// The system's store of secrets. An absent entry is an answer, not a failure: reading gives no
// value and removing gives false. Failures are "Couldn't access platform secure storage: "
// (the store cannot be reached at all) or "Platform secure storage failure: " followed by the
// system's text, or the refusal of a name or secret; no error text ever holds a secret.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  Result<std::optional<std::string>> read(const CredentialEntry& entry) { return read_secret(entry); }
  // Creates or replaces the entry. The secret must be valid UTF-8 without NUL characters; that is
  // checked before the store is asked. Its length is not limited: the Secret Service takes
  // secrets of any size (a Microsoft refresh token often exceeds what the Windows Credential
  // Manager would hold).
  Status write(const CredentialEntry& entry, std::string_view secret);
  // True when an entry was removed, false when there was none.
  Result<bool> remove(const CredentialEntry& entry) { return remove_secret(entry); }

 protected:
  virtual Result<std::optional<std::string>> read_secret(const CredentialEntry& entry) = 0;
  virtual Status write_secret(const CredentialEntry& entry, std::string_view secret) = 0;
  virtual Result<bool> remove_secret(const CredentialEntry& entry) = 0;
};

// How long one operation of the Secret Service store may take before it fails.
inline constexpr std::chrono::milliseconds kKeyringDeadline{5000};

// The user's Secret Service (the desktop's keyring) through libsecret. Without a reachable
// Secret Service every operation fails; secrets are never kept anywhere else. Nothing ever waits
// for the user: a locked keyring, or no default keyring to write to, fails at once instead of
// raising an unlock or creation prompt, no session bus is ever started, and an operation that
// has not ended by the deadline fails.
std::unique_ptr<CredentialStore> make_secret_service_store(std::chrono::milliseconds deadline = kKeyringDeadline);

// A store that lives in memory only, for tests.
std::unique_ptr<CredentialStore> make_memory_credential_store();

}  // namespace zenvar::platform
