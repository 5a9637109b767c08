#pragma once

// Offline accounts, which start the game under a chosen name without any sign-in, and the
// account the launcher state marks as selected.

#include <optional>
#include <string_view>

#include "foundation/error.h"
#include "records/state.h"

namespace zenvar {

// A local account for the name (white space trimmed at both ends, letter case kept): a fresh
// random id, and the game's offline profile id, derived from the name alone, as 32 lower-case
// hexadecimal digits. A name must be 3 to 16 ASCII letters, digits or "_", else
// "Oyuncu adı 3–16 karakter olmalı; yalnızca harf, rakam ve alt çizgi kullanılabilir.".
// Whether the account already exists is for the caller to decide.
Result<Account> offline_player(std::string_view name);

// A copy of the first account whose id is the selected one; none when no account is selected
// or none has that id.
std::optional<Account> selected_account(const State& state);

}  // namespace zenvar
