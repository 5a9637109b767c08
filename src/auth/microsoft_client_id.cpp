/*
 * Chooses between the setting and the built-in id first, then puts whichever was chosen through
 * the same UUID check.
 */
#include "auth/microsoft_client_id.h"

#include "foundation/text.h"
#include "foundation/uuid.h"

namespace zenvar {

std::optional<std::string> resolve_microsoft_client_id(std::string_view setting) {
  std::string_view chosen = trim_unicode_whitespace(setting);
  if (chosen.empty()) chosen = kBuiltInMicrosoftClientId;
  if (!Uuid::parse(chosen)) return std::nullopt;
  return std::string(chosen);
}

}  // namespace zenvar
