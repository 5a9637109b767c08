#pragma once

#include <string_view>

#include "auth/minecraft_session.h"
#include "foundation/error.h"
#include "platform/credential_store.h"
#include "records/state.h"

namespace zenvar {

// The session of a launch for the account.
//
// A local account gets its offline session at once (access token "0", no Xbox user id) without
// any network, client id or store.
//
// A Microsoft account's stored refresh token (carried over from the older launcher's entry when
// needed) is redeemed at the identity platform with the client id of the setting, and the
// Microsoft access token turned into a Minecraft session. The session must belong to the
// account's Minecraft profile (the uuid texts equal byte for byte), else "Oturum farklı bir
// Minecraft profiline ait. Yeniden giriş yapın.". The refresh token the answer brings replaces
// the stored one before the session is given; a refresh that fails at any step (storing the new
// token included) leaves the stored token as it was. Failures: "Microsoft girişi bu derlemede
// henüz etkin değil: …" without a usable client id, "Kaydedilmiş Microsoft oturumu bulunamadı.
// Yeniden giriş yapın." without a stored token, the store's errors, and those of the token
// request and the Xbox and Minecraft services.
Result<MinecraftSession> refresh_microsoft_session(const Account& account, std::string_view microsoft_client_id,
                                                   platform::CredentialStore& store);

}  // namespace zenvar
