#include "commands/music_commands.h"

#include <cstdint>
#include <optional>
#include <string>

#include "commands/blocking_job.h"
#include "community/spotify_player.h"
#include "community/spotify_session.h"

namespace zenvar {
namespace {

CommandAnswer answer_done(const Status& done) {
  if (!done) return answer_failure(done.error());
  return answer_null();
}

}  // namespace

CommandTask spotify_login(CommandCall) {
  const Status signed_in = co_await run_blocking([] { return process_spotify_session().authorize(); });
  co_return answer_done(signed_in);
}

CommandTask spotify_status(CommandCall) {
  const Result<SpotifyStatus> status = co_await run_blocking([] { return fetch_spotify_profile(process_spotify_session()); });
  if (!status) co_return answer_failure(status.error());
  co_return serialize_spotify_status(*status);
}

CommandTask spotify_now_playing(CommandCall) {
  const Result<std::optional<NowPlaying>> playing =
      co_await run_blocking([] { return fetch_spotify_playback(process_spotify_session()); });
  if (!playing) co_return answer_failure(playing.error());
  co_return serialize_now_playing(*playing);
}

CommandTask spotify_control(CommandCall call) {
  Result<std::string> action = call.argument<std::string>("action");
  if (!action) co_return answer_failure(action.error());
  const Result<std::optional<std::int64_t>> value = call.argument<std::optional<std::int64_t>>("value");
  if (!value) co_return answer_failure(value.error());
  // Made before it is awaited: a task cannot hold the lambda's own type across a suspension.
  BlockingJob<Status> control = run_blocking([action = std::move(*action), value = *value] {
    return control_spotify_player(process_spotify_session(), action, value);
  });
  const Status done = co_await control;
  co_return answer_done(done);
}

CommandTask spotify_logout(CommandCall) {
  const Status forgotten = co_await run_blocking([] { return process_spotify_session().forget(); });
  co_return answer_done(forgotten);
}

}  // namespace zenvar
