#include "auth/session_refresh.h"

namespace zenvar {

Result<MinecraftSession> refresh_microsoft_session(const Account& account, std::string_view) {
  if (account.kind == AccountKind::Local) return MinecraftSession{account.name, account.uuid, "0", ""};
  return fail(std::string(kMicrosoftSignInNotAvailableText));
}

}  // namespace zenvar
