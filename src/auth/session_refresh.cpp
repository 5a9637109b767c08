#include "auth/session_refresh.h"

namespace zenvar {

Result<MinecraftSession> refresh_microsoft_session(const Account& account, std::string_view) {
  if (account.kind == AccountKind::Local) return MinecraftSession{account.name, account.uuid, "0", ""};
  return fail("Microsoft hesapları bu derlemede henüz oturum açamıyor; yerel bir hesap seçin.");
}

}  // namespace zenvar
