#include "commands/music_commands.h"

#include <cstdint>
#include <optional>
#include <string>

#include "commands/blocking_job.h"
#include "community/spotify_player.h"
#include "community/spotify_session.h"

namespace zenvar {
namespace {

CommandReply<std::nullptr_t> answer_done(const Status& done) {
  if (!done) return answer_failure(done.error());
  return nullptr;
}

}  // namespace

CommandTask<std::nullptr_t> spotify_login(Call<NoArguments>) {
  const Status signed_in = co_await run_blocking([] { return process_spotify_session().authorize(); });
  co_return answer_done(signed_in);
}

CommandTask<SpotifyStatus> spotify_status(Call<NoArguments>) {
  co_return answer_of(co_await run_blocking([] { return fetch_spotify_profile(process_spotify_session()); }));
}

CommandTask<std::optional<NowPlaying>> spotify_now_playing(Call<NoArguments>) {
  co_return answer_of(co_await run_blocking([] { return fetch_spotify_playback(process_spotify_session()); }));
}

CommandTask<std::nullptr_t> spotify_control(Call<SpotifyControlArguments> call) {
  Result<SpotifyControlArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  // Made before it is awaited: a task cannot hold the lambda's own type across a suspension.
  BlockingJob<Status> control = run_blocking([action = std::move(arguments->action), value = arguments->value] {
    return control_spotify_player(process_spotify_session(), action, value);
  });
  const Status done = co_await control;
  co_return answer_done(done);
}

// Forgetting writes to the credential store, which must not run on the thread that delivered the call.
CommandTask<std::nullptr_t> spotify_logout(Call<NoArguments>) {
  co_return answer_done(co_await run_blocking([] { return process_spotify_session().forget(); }));
}

}  // namespace zenvar
