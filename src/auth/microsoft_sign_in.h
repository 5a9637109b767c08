#pragma once

// Signing a personal Microsoft account in through the user's browser: the authorisation-code
// grant with PKCE (S256), answered on a one-shot loopback listener, then the Xbox Live and
// Minecraft services exchange, the refresh token kept in the credential store, and a new
// launcher account.

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/error.h"
#include "platform/credential_store.h"
#include "platform/opener.h"
#include "records/state.h"

namespace zenvar {

// Receives the sign-in's progress texts.
using SignInProgress = std::function<void(const std::string&)>;

// What the sign-in reaches outside the network.
struct SignInContext {
  platform::CredentialStore& credentials;
  platform::Opener opener;                   // opens the authorisation page in the browser
  std::optional<std::string> page_language;  // the interface's language, for the browser's page
  std::chrono::milliseconds time_limit = std::chrono::minutes(10);  // for the browser's answer
};

// Runs the whole sign-in on the calling thread and gives the new account: a fresh id, kind
// Microsoft, the Minecraft profile's name and id. Only its last step writes anything: the
// account's refresh token, in the credential store. The store is asked first whether it could
// take it; when not, the sign-in fails with platform::kKeyringRefusesSignInText and the store's error
// before the browser opens. The cancel flag is looked at while the browser's answer is awaited.
// Progress: "Microsoft giriş sayfası tarayıcıda açıldı. Girişi
// orada tamamla." before the browser opens, "Minecraft hesabı doğrulanıyor…" once the code has
// come. Neither the code, the verifier nor any token appears in a text or an error.
// Failures, besides those of the listener, the token request and xbox_sign_in:
// "Microsoft girişi bu derlemede henüz etkin değil: …" without a usable client id,
// "Tarayıcı açılamadı." with the opener's error, and "Oturum masaüstünün anahtarlığına
// kaydedilemedi." with the store's error.
Result<Account> microsoft_sign_in(std::string_view microsoft_client_id, const std::atomic<bool>& cancel,
                                  const SignInProgress& progress, const SignInContext& context);

}  // namespace zenvar
