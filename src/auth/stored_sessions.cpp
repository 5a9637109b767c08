/*
 * Keeps refresh tokens in the credential store and carries older entries over to the current
 * service name. Reads go through read_token(), which treats an empty secret as none, and
 * migrate_credential_target() looks at the current entry first, then the legacy one. It returns a
 * legacy token only after the copy has been written and read back equal.
 */
#include "auth/stored_sessions.h"

namespace zenvar {
namespace {

constexpr const char* kReadFailed = "Anahtarlıktaki oturum kayıtları okunamadı; eski kayıtlar korunuyor.";
constexpr const char* kWriteFailed = "Anahtarlıktaki oturum kaydı yeni adla yazılamadı; eski kayıt korunuyor.";
constexpr const char* kCopyNotVerified = "Anahtarlıktaki yeni oturum kaydı doğrulanamadı; eski kayıt korunuyor.";

// The entry's token; an empty secret counts as no token. The user learns first that nothing was
// lost, then why the keyring could not be read (locked, not available…).
Result<std::optional<std::string>> read_token(platform::CredentialStore& store,
                                              const platform::CredentialEntry& entry) {
  auto secret = store.read(entry);
  if (!secret) return fail(kReadFailed, std::move(secret.error()));
  if (*secret && (*secret)->empty()) return std::optional<std::string>();
  return std::move(*secret);
}

}  // namespace

Result<platform::CredentialEntry> microsoft_session_entry(const Account& account) {
  return platform::CredentialEntry::open(kMicrosoftCredentialService, account.id.to_string());
}

Result<std::optional<std::string>> migrate_credential_target(platform::CredentialStore& store, std::string_view user) {
  auto current = platform::CredentialEntry::open(kMicrosoftCredentialService, user);
  if (!current) return std::unexpected(current.error());
  auto token = read_token(store, *current);
  // Stops on a read error as well as on a token. Going on after an error could overwrite a current
  // token that merely could not be read with an older one.
  if (!token || *token) return token;

  auto legacy = platform::CredentialEntry::open(kLegacyMicrosoftCredentialService, user);
  if (!legacy) return std::unexpected(legacy.error());
  auto legacy_token = read_token(store, *legacy);
  // Passes on either the read error or the empty result, so from here on a non-empty token is
  // present.
  if (!legacy_token || !*legacy_token) return legacy_token;

  if (auto written = store.write(*current, **legacy_token); !written) {
    return fail(kWriteFailed, std::move(written.error()));
  }
  // A write that reports success is not taken as proof. If the entry reads back empty, copied
  // holds no value and differs from the legacy token.
  auto copied = read_token(store, *current);
  if (!copied) return std::unexpected(copied.error());
  if (*copied != *legacy_token) return fail(kCopyNotVerified);
  return legacy_token;
}

Status store_refresh_token(platform::CredentialStore& store, const Account& account, std::string_view token) {
  auto entry = microsoft_session_entry(account);
  if (!entry) return std::unexpected(entry.error());
  return store.write(*entry, token);
}

Status delete_microsoft_session(platform::CredentialStore& store, const Account& account) {
  // Returns before the store is touched, so removing a local account works even when the keyring
  // is unavailable.
  if (account.kind != AccountKind::Microsoft) return {};
  auto entry = microsoft_session_entry(account);
  if (!entry) return std::unexpected(entry.error());
  auto removed = store.remove(*entry);
  if (!removed) return std::unexpected(removed.error());
  return {};
}

}  // namespace zenvar
