#pragma once

// From a Microsoft access token to a Minecraft session: Xbox Live user authentication, an XSTS
// token for the Minecraft services, the Minecraft services login and the player's Java profile.

#include <string_view>

#include "auth/minecraft_session.h"
#include "foundation/error.h"

namespace zenvar {

// Runs the four requests with a client of its own and keeps nothing. The session's uuid is the
// profile id exactly as sent (it must read as a UUID), its xuid the XSTS answer's `xid` claim
// or empty. Every failure ends the exchange at once:
// - Xbox Live or XSTS refusing: "Hesap doğrulama başarısız (<status>). Xbox profili, hesap
//   kısıtlamaları ve ZenvarLauncher uygulamasının Minecraft API erişimini kontrol edin." (the
//   refusal's own details are not read);
// - the Minecraft login answering 403: "Minecraft girişi reddedildi: …", another refusal:
//   "Minecraft girişi başarısız (<status>).";
// - no Java profile: "Minecraft Java profili bulunamadı. …"; a profile id that is no UUID:
//   "Minecraft profil kimliği geçersiz" with the reason;
// - a needed member missing: "Giriş yanıtında <key> alanı eksik."; an answer that is no JSON:
//   "Giriş yanıtı okunamadı" with the fault; transport failures: the HTTP client's error.
// The status is written as its number and reason phrase ("429 Too Many Requests").
Result<MinecraftSession> xbox_sign_in(std::string_view microsoft_access_token);

}  // namespace zenvar
