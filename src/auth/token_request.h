#pragma once

// The token request of the Microsoft identity platform, shared by the sign-in (an authorisation
// code redeemed) and the session refresh (a refresh token redeemed).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/error.h"

namespace zenvar {

// The scopes of every Microsoft token the launcher asks for: Xbox Live, and a refresh token.
inline constexpr std::string_view kMicrosoftScope = "XboxLive.signin offline_access";

// Sent a JSON answer that is no JSON.
inline constexpr std::string_view kUnreadableSignInAnswer = "Giriş yanıtı okunamadı";

using FormFields = std::vector<std::pair<std::string, std::string>>;

// POSTs the form fields, in order, to the token endpoint with a client of its own, and gives the
// answer's JSON. The body is read as JSON whatever the status ("Giriş yanıtı okunamadı" with the
// JSON fault when it is none). A success status gives the answer; so does a refusal whose
// `error` is "authorization_pending" or "slow_down" (the caller then finds no token in it). Any
// other refusal fails with "Microsoft girişi başarısız (<error>). Uygulama kimliğini ve hesap
// izinlerini kontrol edin.", "bilinmeyen hata" standing for a missing or non-text `error`.
Result<nlohmann::json> request_microsoft_token(const FormFields& fields);

}  // namespace zenvar
