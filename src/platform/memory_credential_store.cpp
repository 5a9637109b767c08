/*
 * Keeps secrets in process memory and can imitate a failing keyring. Reading, writing and removing
 * each lock the one mutex, then ask usable() for a simulated problem, and only then touch the map,
 * so a simulated failure leaves the stored secrets unchanged.
 */
#include "platform/credential_store.h"

#include <map>
#include <mutex>
#include <utility>

namespace zenvar::platform {

// Entries in a map behind a mutex; they vanish with the store.
struct MemoryCredentialStore::Entries {
  std::mutex mutex;
  std::map<std::pair<std::string, std::string>, std::string> secrets;
  std::optional<KeyringProblem> problem;

  // A pair keeps the parts distinct: ("a", "bc") and ("ab", "c") would collide if joined.
  static std::pair<std::string, std::string> key(const CredentialEntry& entry) {
    return {entry.service(), entry.user()};
  }
  // The caller must already hold the mutex; locking it again here would deadlock.
  Status usable() const {
    if (problem) return std::unexpected(keyring_error(*problem));
    return {};
  }
};

MemoryCredentialStore::MemoryCredentialStore() : entries_(std::make_unique<Entries>()) {}
MemoryCredentialStore::~MemoryCredentialStore() = default;

// An empty problem ends the simulation, and secrets written before it can be read again.
void MemoryCredentialStore::simulate(std::optional<KeyringProblem> problem) {
  const std::lock_guard lock(entries_->mutex);
  entries_->problem = problem;
}

Result<std::optional<std::string>> MemoryCredentialStore::read_secret(const CredentialEntry& entry) {
  const std::lock_guard lock(entries_->mutex);
  if (auto usable = entries_->usable(); !usable) return std::unexpected(usable.error());
  const auto found = entries_->secrets.find(Entries::key(entry));
  // A missing entry is a success without a value, not an error.
  if (found == entries_->secrets.end()) return std::optional<std::string>();
  return std::optional<std::string>(found->second);
}

Status MemoryCredentialStore::write_secret(const CredentialEntry& entry, std::string_view secret) {
  const std::lock_guard lock(entries_->mutex);
  if (auto usable = entries_->usable(); !usable) return usable;
  entries_->secrets.insert_or_assign(Entries::key(entry), std::string(secret));
  return {};
}

Result<bool> MemoryCredentialStore::remove_secret(const CredentialEntry& entry) {
  const std::lock_guard lock(entries_->mutex);
  if (auto usable = entries_->usable(); !usable) return std::unexpected(usable.error());
  // False when there was no such entry, which is not a failure.
  return entries_->secrets.erase(Entries::key(entry)) > 0;
}

Status MemoryCredentialStore::check_writable_now() {
  const std::lock_guard lock(entries_->mutex);
  return entries_->usable();
}

std::unique_ptr<CredentialStore> make_memory_credential_store() { return std::make_unique<MemoryCredentialStore>(); }

}  // namespace zenvar::platform
