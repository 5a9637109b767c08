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
// names against the strictest limits any credential store of a desktop sets, so an entry that
// works on one system works on every other: the user at most 512 UTF-16 code units, the entry's
// target name "<user>.<service>" at most 32,767, both valid UTF-8 without NUL characters. A name
// out of bounds is refused with kNotStorableText, the rule it breaks as the cause.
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

// Why the desktop's keyring could not serve an operation. Each has a text of its own that tells
// the player what is wrong and what to do; the system's wording, when there is any, is only its
// cause.
enum class KeyringProblem {
  Unavailable,  // no usable session bus, or nothing serves the Secret Service on it
  Locked,       // the keyring that holds (or would hold) the entry is locked
  NoKeyring,    // there is no default keyring to keep a new entry in
  NoAnswer,     // the keyring did not answer in time
  Refused,      // the keyring answered the operation with a failure
};

inline constexpr std::string_view kKeyringUnavailableText =
    "Masaüstünün anahtarlığı (Secret Service) kullanılamıyor. Oturumlar ve anahtarlar yalnızca orada saklanır; "
    "anahtarlığı çalışan bir masaüstü oturumunda yeniden deneyin.";
inline constexpr std::string_view kKeyringLockedText =
    "Masaüstünün anahtarlığı kilitli. Masaüstüne giriş yaparak ya da anahtarlık aracından kilidini açın, sonra "
    "yeniden deneyin.";
inline constexpr std::string_view kNoDefaultKeyringText =
    "Masaüstünün anahtarlığında varsayılan bir anahtarlık yok. Anahtarlık aracından bir tane oluşturun, sonra "
    "yeniden deneyin.";
inline constexpr std::string_view kKeyringNoAnswerText = "Masaüstünün anahtarlığı zamanında yanıt vermedi.";
inline constexpr std::string_view kKeyringRefusedText = "Masaüstünün anahtarlığı işlemi tamamlayamadı.";
inline constexpr std::string_view kNoSessionBusText = "Oturum veri yolu (D-Bus) bulunamadı.";
// The session bus runs, but no program on it serves the Secret Service; the bus's own wording
// follows as its cause.
inline constexpr std::string_view kNoSecretServiceText = "Oturum veri yolunda anahtarlık hizmeti (Secret Service) yok";
// A sign-in in the browser whose session the keyring could not keep does not start.
inline constexpr std::string_view kKeyringRefusesSignInText =
    "Oturum masaüstünün anahtarlığına kaydedilemeyeceği için giriş başlatılmadı.";
inline constexpr std::string_view kNotStorableText = "Bu bilgi masaüstünün anahtarlığında saklanamaz.";

// The player's text of a problem, with the system's own wording (if any) as its cause.
Error keyring_error(KeyringProblem problem, std::optional<Error> cause = std::nullopt);

// The system's store of secrets. An absent entry is an answer, not a failure: reading gives no
// value and removing gives false. A failure is one of keyring_error's texts, or kNotStorableText
// for a secret that is no text; no error text ever holds a secret.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  Result<std::optional<std::string>> read(const CredentialEntry& entry) { return read_secret(entry); }
  // Creates or replaces the entry. The secret must be valid UTF-8 without NUL characters; that is
  // checked before the store is asked. Its length is not limited: the Secret Service takes
  // secrets of any size (a Microsoft refresh token is often several kilobytes long).
  Status write(const CredentialEntry& entry, std::string_view secret);
  // True when an entry was removed, false when there was none.
  Result<bool> remove(const CredentialEntry& entry) { return remove_secret(entry); }
  // Whether a new entry could be written now, asked before work whose result must be kept here
  // (a sign-in in the browser): the same failure that a write would meet, without writing.
  Status check_writable() { return check_writable_now(); }

 protected:
  virtual Result<std::optional<std::string>> read_secret(const CredentialEntry& entry) = 0;
  virtual Status write_secret(const CredentialEntry& entry, std::string_view secret) = 0;
  virtual Result<bool> remove_secret(const CredentialEntry& entry) = 0;
  // A store that is always at hand needs no check.
  virtual Status check_writable_now() { return {}; }
};

// How long one operation of the Secret Service store may take before it fails.
inline constexpr std::chrono::milliseconds kKeyringDeadline{5000};

// The launcher's deadline, kKeyringDeadline. Chosen when an executable is linked
// (linux/keyring_deadline.cpp); the test executables take
// ZENVARLAUNCHER_TEST_KEYRING_DEADLINE_MS when that is set, so that a window test of the
// keyring's answers on a loaded machine gets them and not the deadline's
// (linux/keyring_deadline_test_hooks.cpp).
std::chrono::milliseconds keyring_deadline();

// The user's Secret Service (the desktop's keyring) through libsecret. Without a reachable
// Secret Service every operation fails; secrets are never kept anywhere else. Nothing ever waits
// for the user: a locked keyring, or no default keyring to write to, fails at once instead of
// raising an unlock or creation prompt, no session bus is ever started, and an operation that
// has not ended by the deadline fails. An entry that is not found while the default keyring is
// locked may only be hidden there: that read fails as locked, not as absent.
std::unique_ptr<CredentialStore> make_secret_service_store(std::chrono::milliseconds deadline = keyring_deadline());

// A store that lives in memory only, for tests. It can stand for a keyring with any of the
// problems above: every operation then fails as the Secret Service store fails with it.
class MemoryCredentialStore final : public CredentialStore {
 public:
  MemoryCredentialStore();
  ~MemoryCredentialStore() override;
  // From now on every operation fails with this problem; none: the store works again, with the
  // entries it held.
  void simulate(std::optional<KeyringProblem> problem);

 protected:
  Result<std::optional<std::string>> read_secret(const CredentialEntry& entry) override;
  Status write_secret(const CredentialEntry& entry, std::string_view secret) override;
  Result<bool> remove_secret(const CredentialEntry& entry) override;
  Status check_writable_now() override;

 private:
  struct Entries;
  std::unique_ptr<Entries> entries_;
};

std::unique_ptr<CredentialStore> make_memory_credential_store();

}  // namespace zenvar::platform
