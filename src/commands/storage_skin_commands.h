#pragma once

// storage_usage answers how much disk space the launcher's data takes; player_skin a player's
// current skin for the interface's preview. Neither changes the launcher's state, so both may
// run at any time, also while an operation or the game runs; their disk scan and skin lookup run
// on the runtime's pool for blocking work.

#include <optional>
#include <string>

#include "commands/command_call.h"
#include "commands/command_task.h"
#include "foundation/disk_usage.h"
#include "records/account_cache.h"

namespace zenvar {

// The profiles of a snapshot of the core (the custom ones in the launcher's order, then the
// current Quick profile) measured with the whole data folder. Fails with the core's text, or the
// snapshot's status when the launcher's records failed to load; nothing is scanned then.
CommandTask<StorageUsage> storage_usage(Call<NoArguments> call);

struct PlayerSkinArguments {
  std::string name;
  std::optional<std::string> uuid;
};

// The player's skin, null when the player has none or does not exist, or the lookup's error text.
CommandTask<std::optional<Skin>> player_skin(Call<PlayerSkinArguments> call);

}  // namespace zenvar

namespace zenvar::json {

template <>
struct RecordTraits<PlayerSkinArguments> : RecordOptions {
  static constexpr std::string_view name = "PlayerSkinArguments";
  static constexpr auto fields = std::make_tuple(field("name", &PlayerSkinArguments::name),
                                                 field("uuid", &PlayerSkinArguments::uuid, Absent::Optional));
};

}  // namespace zenvar::json
