#pragma once

// The music desktop application's media session (MPRIS on the session D-Bus on Linux).

#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/error.h"

namespace zenvar::platform {

enum class MediaAction { Play, Pause, Next, Previous, Seek, Shuffle };

// Runs the action on the first media player on the session bus whose name contains `player`
// (compared in lower case). Seek moves to the position in microseconds; shuffle sets it on or
// off. Nothing when no such player runs; the player's refusal or a bus failure is an error.
Result<bool> control_media_player(std::string_view player, MediaAction action, std::int64_t value);

}  // namespace zenvar::platform
