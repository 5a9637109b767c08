#pragma once

#include <string_view>

#include "auth/minecraft_session.h"
#include "foundation/error.h"
#include "records/state.h"

namespace zenvar {

// What a Microsoft account meets, at launch or sign-in, until the sign-in is part of the build.
inline constexpr std::string_view kMicrosoftSignInNotAvailableText =
    "Microsoft hesapları bu derlemede henüz oturum açamıyor; yerel bir hesap seçin.";

// The session of a launch for the account. A local account gets its offline session at once
// (access token "0", no Xbox user id) without any network or client id. Microsoft sign-in is not
// part of this build yet: a Microsoft account fails with a clear error.
Result<MinecraftSession> refresh_microsoft_session(const Account& account, std::string_view microsoft_client_id);

}  // namespace zenvar
