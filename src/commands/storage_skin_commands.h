#pragma once

// The bodies of the `storage_usage` and `player_skin` commands. Neither changes the launcher's
// state, so both may run at any time, also while an operation or the game runs. The dispatcher
// runs the disk scan and the skin lookup on its pool for blocking work.

#include <optional>
#include <string>
#include <vector>

#include "core/core_queue.h"
#include "foundation/error.h"
#include "records/profile.h"

namespace zenvar {

// storage_usage, on the command's task: the profiles of a snapshot of the core, the custom ones
// in the launcher's order and then the current Quick profile when there is one. Fails with the
// core's own text (a full queue, a stopped core, a lost reply), or with the snapshot's status
// when the launcher's records failed to load.
Result<std::vector<Profile>> storage_profiles(const CoreService& state);

// storage_usage's blocking job: the disk-usage report of the data folder and of those profiles'
// game folders, as compact JSON. What cannot be read counts 0; it never fails.
std::string storage_usage_report(std::vector<Profile> profiles);

// player_skin's blocking job: the player's skin as compact JSON, or `null` when the player has
// none (or does not exist); the lookup's error otherwise. A valid uuid wins over the name.
Result<std::string> player_skin(std::string name, std::optional<std::string> uuid);

}  // namespace zenvar
