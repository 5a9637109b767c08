/*
 * Carries a sign-in from the browser to a stored account in one pass. After the client id and the
 * keyring are checked, ask_browser obtains a code, the token request trades it for tokens, and
 * xbox_sign_in turns the access token into a player profile. One SignInSecrets value links both
 * halves: its challenge and state go out with the browser, its verifier with the token request.
 * Each failure returns at once, and the refresh token is stored last, so an earlier failure stores
 * none.
 */
#include "auth/microsoft_sign_in.h"

#include "auth/account_hosts.h"
#include "auth/account_requests.h"
#include "auth/microsoft_client_id.h"
#include "auth/pkce.h"
#include "auth/sign_in_listener.h"
#include "auth/stored_sessions.h"
#include "auth/token_request.h"
#include "auth/xbox_sign_in.h"
#include "foundation/url.h"
#include "foundation/uuid.h"

namespace zenvar {
namespace {

std::string authorization_url(const std::string& client_id, const std::string& redirect_uri,
                              const SignInSecrets& secrets) {
  // The address carries only the challenge, since a browser may keep it in its history; the
  // verifier stays in this process until the token request. With select_account the platform
  // offers a choice of account even when the browser is already signed in.
  const std::vector<std::pair<std::string, std::string>> query{{"client_id", client_id},
                                                               {"response_type", "code"},
                                                               {"redirect_uri", redirect_uri},
                                                               {"scope", std::string(kMicrosoftScope)},
                                                               {"state", secrets.state},
                                                               {"code_challenge", secrets.challenge},
                                                               {"code_challenge_method", "S256"},
                                                               {"prompt", "select_account"}};
  return std::string(account_hosts::kAuthorizeAddress) + "?" + form_encode_pairs(query);
}

// The code the browser brought back, with the redirect address it was sent to. The listener
// lives only while the answer is awaited.
struct BrowserAnswer {
  std::string code;
  std::string redirect_uri;
};

Result<BrowserAnswer> ask_browser(const std::string& client_id, const SignInSecrets& secrets,
                                  const std::atomic<bool>& cancel, const SignInProgress& progress,
                                  const SignInContext& context) {
  // The listener opens before the browser does, because its redirect address is part of the
  // authorisation address and it must be there when the browser returns.
  auto listener = SignInListener::open();
  if (!listener) return std::unexpected(listener.error());
  std::string redirect_uri = listener->redirect_uri();
  progress("Microsoft giriş sayfası tarayıcıda açıldı. Girişi orada tamamla.");
  if (auto opened = context.opener(authorization_url(client_id, redirect_uri, secrets)); !opened) {
    return fail("Tarayıcı açılamadı.", opened.error());
  }
  // The time limit starts once the opener has returned, and the steady clock keeps changes to the
  // system time from moving the deadline. The wait borrows the cancel flag by pointer, so the flag
  // must outlive this call.
  auto code = listener->wait_for_code(SignInWait{
      .state = secrets.state,
      .language = context.page_language,
      .cancel = &cancel,
      .deadline = std::chrono::steady_clock::now() + context.time_limit,
  });
  if (!code) return std::unexpected(code.error());
  return BrowserAnswer{std::move(*code), std::move(redirect_uri)};
}

}  // namespace

Result<Account> microsoft_sign_in(std::string_view microsoft_client_id, const std::atomic<bool>& cancel,
                                  const SignInProgress& progress, const SignInContext& context) {
  const std::optional<std::string> client_id = resolve_microsoft_client_id(microsoft_client_id);
  if (!client_id) return fail(std::string(kMissingClientIdText));

  // The session is kept only in the keyring: a sign-in whose result could not be kept ends here,
  // before the player spends any effort in the browser.
  if (auto writable = context.credentials.check_writable(); !writable) {
    return fail(std::string(platform::kKeyringRefusesSignInText), std::move(writable.error()));
  }
  const SignInSecrets secrets = make_sign_in_secrets();
  auto browser = ask_browser(*client_id, secrets, cancel, progress, context);
  if (!browser) return std::unexpected(browser.error());

  // The redirect address must be the same one the authorisation request named, so ask_browser
  // hands it back with the code. The platform hashes the verifier and compares it with the earlier
  // challenge.
  auto answer = request_microsoft_token({{"client_id", *client_id},
                                         {"grant_type", "authorization_code"},
                                         {"code", std::move(browser->code)},
                                         {"redirect_uri", browser->redirect_uri},
                                         {"code_verifier", secrets.verifier},
                                         {"scope", std::string(kMicrosoftScope)}});
  if (!answer) return std::unexpected(answer.error());
  progress("Minecraft hesabı doğrulanıyor…");
  auto access_token = string_member(*answer, "access_token");
  if (!access_token) return std::unexpected(access_token.error());
  auto session = xbox_sign_in(*access_token);
  if (!session) return std::unexpected(session.error());

  Account account{.id = Uuid::random_v4(),
                  .name = std::move(session->name),
                  .uuid = std::move(session->uuid),
                  .kind = AccountKind::Microsoft};
  // Only a failure to form the entry matters here; its value is dropped. That failure keeps its
  // own error instead of the keyring text used below.
  if (auto entry = microsoft_session_entry(account); !entry) return std::unexpected(entry.error());
  // A missing refresh token ends the sign-in, because later session refreshes start from the
  // stored one.
  auto refresh_token = string_member(*answer, "refresh_token");
  if (!refresh_token) return std::unexpected(refresh_token.error());
  if (auto stored = store_refresh_token(context.credentials, account, *refresh_token); !stored) {
    return fail("Oturum masaüstünün anahtarlığına kaydedilemedi.", stored.error());
  }
  return account;
}

}  // namespace zenvar
