#pragma once

// Where a Microsoft account's refresh token is kept: one credential-store entry per account,
// named by the account's id, under the launcher's service name. The older launcher kept the
// same entries under its own service name; those are copied over when first needed and never
// changed.

#include <optional>
#include <string>
#include <string_view>

#include "foundation/error.h"
#include "platform/credential_store.h"
#include "records/state.h"

namespace zenvar {

inline constexpr std::string_view kMicrosoftCredentialService = "ZenvarLauncher.Microsoft";
inline constexpr std::string_view kLegacyMicrosoftCredentialService = "ZLauncher.Microsoft";

// The entry of an account's refresh token: the current service, the account's id
// (36-character lower-case hyphenated) as the user.
Result<platform::CredentialEntry> microsoft_session_entry(const Account& account);

// The stored refresh token of the user (an account id as 36-character lower-case hyphenated
// text), carrying it over from the older launcher's entry when the current one is missing or
// empty: the copy is written and read back before it counts. No value when neither entry holds
// a token. The older entry is never changed or removed.
Result<std::optional<std::string>> migrate_credential_target(platform::CredentialStore& store, std::string_view user);

// Creates or replaces the account's entry with the token; the credential store's error as it is.
Status store_refresh_token(platform::CredentialStore& store, const Account& account, std::string_view token);

// Removes a Microsoft account's entry; an entry already gone is no error, and an account of
// another kind has none. The older launcher's entry is left as it is.
Status delete_microsoft_session(platform::CredentialStore& store, const Account& account);

}  // namespace zenvar
