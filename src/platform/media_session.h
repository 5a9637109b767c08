#pragma once

// The music desktop application's media session (MPRIS on the session D-Bus on Linux).

#include <cstdint>
#include <string_view>

#include "foundation/error.h"

namespace zenvar::platform {

enum class MediaAction { Play, Pause, Next, Previous, Seek, Shuffle };

enum class MediaOutcome {
  Done,      // the player took the action
  Refused,   // the player says it cannot take that action now
  NoPlayer,  // no such player runs
};

// Runs the action on the first media player on the session bus whose name contains `player`
// (compared in lower case), when the player says it can. Seek moves to the position in
// microseconds; shuffle sets it on or off. A bus failure or the player's error is an error.
Result<MediaOutcome> control_media_player(std::string_view player, MediaAction action, std::int64_t value);

}  // namespace zenvar::platform
