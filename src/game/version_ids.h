#pragma once

// The id rules of game and loader versions, shared by installation, removal and the loaders.

#include <optional>
#include <string_view>
#include <utility>

#include "foundation/error.h"
#include "records/profile.h"

namespace zenvar {

inline constexpr std::string_view kBadVersionId = "Fabric sürüm kimliği geçersiz.";

// The id rule (1 to 100 bytes of ASCII letters, digits, "+", "-", ".", "_"; not "." or ".."),
// for game versions and every loader version but OptiFine's; else "Fabric sürüm kimliği geçersiz.".
Status check_loader_id(std::string_view id);

// An OptiFine build id "<type>+<patch>": passes the id rule's characters and length, then holds
// exactly one "+" with non-empty sides of ASCII letters, digits and "_" only; gives the two
// sides, or "Fabric sürüm kimliği geçersiz." / "OptiFine sürümü geçersiz.".
Result<std::pair<std::string_view, std::string_view>> optifine_version_id(std::string_view id);

// Whether a loader version fits its loader, without any network: Vanilla takes none, every
// other loader needs one that passes its id rule.
Status loader_version_of(Loader loader, std::optional<std::string_view> version);

}  // namespace zenvar
