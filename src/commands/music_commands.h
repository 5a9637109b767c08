#pragma once

// The music widget's commands: thin wrappers around the music service's operations on the
// process's session, which they share with the client mod's bridge. None reads a managed state;
// they run their network work, the sign-in's wait for the browser and the credential store's
// calls on the blocking pool.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "commands/command_answer.h"
#include "commands/command_call.h"
#include "commands/command_task.h"
#include "community/spotify_player.h"

namespace zenvar {

struct SpotifyControlArguments {
  std::string action;
  std::optional<std::int64_t> value;
};

CommandTask<std::nullptr_t> spotify_login(Call<NoArguments> call);
CommandTask<SpotifyStatus> spotify_status(Call<NoArguments> call);
CommandTask<std::optional<NowPlaying>> spotify_now_playing(Call<NoArguments> call);
CommandTask<std::nullptr_t> spotify_control(Call<SpotifyControlArguments> call);

// Forgets the tokens in memory and in the credential store.
CommandTask<std::nullptr_t> spotify_logout(Call<NoArguments> call);

}  // namespace zenvar

namespace zenvar::json {

template <>
struct RecordTraits<SpotifyControlArguments> : RecordOptions {
  static constexpr std::string_view name = "SpotifyControlArguments";
  static constexpr auto fields = std::make_tuple(field("action", &SpotifyControlArguments::action),
                                                 field("value", &SpotifyControlArguments::value, Absent::Optional));
};

}  // namespace zenvar::json
