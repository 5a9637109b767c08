#pragma once

// The music desktop application's media session (MPRIS on the session D-Bus on Linux).

#include <chrono>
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

// How long one control of the media player may take, the connection to the bus included.
inline constexpr std::chrono::milliseconds kMediaSessionDeadline{4000};

// Runs the action on the first media player on the session bus whose name contains `player`
// (compared in lower case), when the player says it can. Seek moves to the position in
// microseconds; shuffle sets it on or off. Without a session bus that runs already (none named,
// or one that would have to be started) there is no player. A bus failure, a bus that has not
// answered by the deadline, or the player's error is an error.
Result<MediaOutcome> control_media_player(std::string_view player, MediaAction action, std::int64_t value,
                                          std::chrono::milliseconds deadline = kMediaSessionDeadline);

}  // namespace zenvar::platform
