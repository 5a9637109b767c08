#include "platform/credential_store.h"

#include <map>
#include <mutex>
#include <utility>

namespace zenvar::platform {
namespace {

// Entries in a map behind a mutex; they vanish with the store.
class MemoryCredentialStore final : public CredentialStore {
 protected:
  Result<std::optional<std::string>> read_secret(const CredentialEntry& entry) override {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(key(entry));
    if (found == entries_.end()) return std::optional<std::string>();
    return std::optional<std::string>(found->second);
  }

  Status write_secret(const CredentialEntry& entry, std::string_view secret) override {
    const std::lock_guard lock(mutex_);
    entries_.insert_or_assign(key(entry), std::string(secret));
    return {};
  }

  Result<bool> remove_secret(const CredentialEntry& entry) override {
    const std::lock_guard lock(mutex_);
    return entries_.erase(key(entry)) > 0;
  }

 private:
  static std::pair<std::string, std::string> key(const CredentialEntry& entry) {
    return {entry.service(), entry.user()};
  }

  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::string> entries_;
};

}  // namespace

std::unique_ptr<CredentialStore> make_memory_credential_store() { return std::make_unique<MemoryCredentialStore>(); }

}  // namespace zenvar::platform
