#pragma once

// Setting and removing the user's CurseForge key: the bodies of the key commands.

#include <string>
#include <string_view>

#include "foundation/error.h"
#include "platforms/curseforge_keys.h"

namespace zenvar {

// Trims the key's white space, checks its form, asks CurseForge whether it opens the API (a
// refusal: "Anahtar CurseForge tarafından doğrulanamadı" with the request's error as cause), then
// stores it as the user's key (the keyring's state is the error when it cannot) and empties the
// answer cache. A key that fails before the store changes nothing.
Status verify_curseforge_key(const CurseForgeKeys& keys, std::string_view key);

// Deletes the user's key (none stored counts as done) and empties the answer cache; another
// failure of the credential store is returned and leaves the cache as it was.
Status clear_curseforge_user_key(const CurseForgeKeys& keys);

// The body of the command that removes the user's key: the removal, then the key
// source in force afterwards.
Result<CurseForgeKeySource> reset_curseforge_key(const CurseForgeKeys& keys);

}  // namespace zenvar
