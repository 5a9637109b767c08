/*
 * Turns a saved account into the session a game starts with. A local account is answered from its
 * own fields, before any client id, store or network is needed. For a Microsoft account the stored
 * refresh token buys an access token, which xbox_sign_in turns into a session. The profile is
 * compared before a rotated token is stored, so a mismatch never saves the new token under this
 * account.
 */
#include "auth/session_refresh.h"

#include "auth/account_requests.h"
#include "auth/microsoft_client_id.h"
#include "auth/stored_sessions.h"
#include "auth/token_request.h"
#include "auth/xbox_sign_in.h"

namespace zenvar {

Result<MinecraftSession> refresh_microsoft_session(const Account& account, std::string_view microsoft_client_id,
                                                   platform::CredentialStore& store) {
  if (account.kind == AccountKind::Local) return MinecraftSession{account.name, account.uuid, "0", ""};
  const std::optional<std::string> client_id = resolve_microsoft_client_id(microsoft_client_id);
  if (!client_id) return fail(std::string(kMissingClientIdText));

  auto stored = migrate_credential_target(store, account.id.to_string());
  // Two levels of result: the outer one fails when the store does, the inner one is empty when no
  // token is kept for the account.
  if (!stored) return std::unexpected(stored.error());
  if (!*stored) return fail("Kaydedilmiş Microsoft oturumu bulunamadı. Yeniden giriş yapın.");

  auto answer = request_microsoft_token({{"client_id", *client_id},
                                         {"grant_type", "refresh_token"},
                                         {"refresh_token", std::move(**stored)},
                                         {"scope", std::string(kMicrosoftScope)}});
  if (!answer) return std::unexpected(answer.error());
  auto access_token = string_member(*answer, "access_token");
  if (!access_token) return std::unexpected(access_token.error());
  auto session = xbox_sign_in(*access_token);
  if (!session) return std::unexpected(session.error());
  // The ids are compared as plain text, so both must be written in the same form.
  if (session->uuid != account.uuid) return fail("Oturum farklı bir Minecraft profiline ait. Yeniden giriş yapın.");

  // The identity platform may rotate the refresh token: the new one is kept before the session
  // is used, so a crash later on cannot leave only a spent token behind.
  if (auto rotated = string_member(*answer, "refresh_token")) {
    // An answer without a new refresh token skips this and the stored one stays; a failed store
    // ends the refresh even though the session was obtained.
    if (auto stored_rotated = store_refresh_token(store, account, *rotated); !stored_rotated) {
      return std::unexpected(stored_rotated.error());
    }
  }
  return session;
}

}  // namespace zenvar
