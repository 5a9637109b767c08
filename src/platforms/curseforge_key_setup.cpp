/*
 * Checks, stores and removes the user's CurseForge key. Storing and removing both end by clearing
 * the answer cache, since cached answers are served without regard to the key that fetched them.
 */
#include "platforms/curseforge_key_setup.h"

#include "foundation/text.h"
#include "platforms/curseforge_api.h"

namespace zenvar {

Status verify_curseforge_key(const CurseForgeKeys& keys, std::string_view key) {
  const std::string_view trimmed = trim_unicode_whitespace(key);
  if (auto checked = check_curseforge_key_format(trimmed); !checked) return checked;
  // The uncached request is needed here: curseforge_get could answer from memory or use the key
  // already in force, and so would prove nothing about the new one.
  if (auto answer = curseforge_request(trimmed, "games/" + std::to_string(kMinecraftGameId), {}); !answer) {
    return fail("Anahtar CurseForge tarafından doğrulanamadı", answer.error());
  }
  auto entry = platform::CredentialEntry::open(kCurseForgeKeyService, kCurseForgeKeyUser);
  if (!entry) return std::unexpected(entry.error());
  if (auto written = keys.credentials->write(*entry, trimmed); !written) return written;
  clear_curseforge_cache();
  return {};
}

Status clear_curseforge_user_key(const CurseForgeKeys& keys) {
  auto entry = platform::CredentialEntry::open(kCurseForgeKeyService, kCurseForgeKeyUser);
  if (!entry) return std::unexpected(entry.error());
  if (auto removed = keys.credentials->remove(*entry); !removed) return std::unexpected(removed.error());
  clear_curseforge_cache();
  return {};
}

Result<CurseForgeKeySource> reset_curseforge_key(const CurseForgeKeys& keys) {
  if (auto cleared = clear_curseforge_user_key(keys); !cleared) return std::unexpected(cleared.error());
  // Asked only after the removal, so the answer reflects the built-in key or its absence.
  return curseforge_key_source(keys);
}

}  // namespace zenvar
