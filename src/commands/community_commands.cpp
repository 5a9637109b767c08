/*
 * Runs the server and music commands as plain blocking functions that end in JSON text or an
 * error's display text. The server commands share the store: listing fills it, and ping, join,
 * favorite, rate, vote and link commands look their id up there. Two of them also go through the
 * core and block on wait(), so they must not run on the thread that serves the core. The music
 * commands hand their work to the session and translate its result.
 */
#include "commands/community_commands.h"

#include "community/server_links.h"
#include "community/server_list.h"
#include "community/server_votes.h"
#include "community/status_ping.h"
#include "foundation/data_dir.h"
#include "records/server_records.h"

namespace zenvar {
namespace {

// Shared ending of favorite, rate and vote: T is whatever record the domain call returns, and it
// needs a serialize_vote overload.
template <class T>
CommandAnswer answer_vote(const Result<T>& result) {
  if (!result) return std::unexpected(result.error().text());
  return serialize_vote(*result);
}

// For actions with nothing to report: the answer must still be valid JSON, so success is the
// literal null and not an empty string.
CommandAnswer answer_null(const Status& result) {
  if (!result) return std::unexpected(result.error().text());
  return std::string("null");
}

}  // namespace

CommandAnswer servers_list_command(const CoreService& core, ServerStore& store) {
  // Asked before the list is loaded, so a core failure or failed records return early and leave
  // the store's list as it was.
  auto snapshot = core_request(core, command::Snapshot{}).wait();
  if (!snapshot) return std::unexpected(snapshot.error());
  if (snapshot->state.load_failed) return std::unexpected(snapshot->state.status);
  ServerListReply list = load_servers(resolve_data_dir());
  store.replace_server_list(list.servers);
  return serialize_server_list(list);
}

CommandAnswer server_ping_command(ServerStore& store, std::string_view id, const PingOptions& options) {
  // A cache hit returns before the list lookup and the network; only a miss needs the server's
  // listed entry.
  if (auto cached = store.cached_server_status(id)) return serialize_server_status(*cached);
  const auto server = store.find_server_in_list(id);
  if (!server) return std::unexpected(std::string(kServerNotListedText));
  ServerStatus status = ping_server(*server, options);
  store.cache_server_status(id, status);
  return serialize_server_status(status);
}

CommandAnswer join_server_command(const CoreService& core, const ServerStore& store, std::string_view id, bool zclient) {
  const auto server = store.find_server_in_list(id);
  if (!server) return std::unexpected(std::string(kServerNotListedText));
  auto reply = core_request(core, command::JoinServer{server->address, server->port, zclient}).wait();
  if (!reply) return std::unexpected(reply.error());
  // The core has already accepted the join here, so an error from this step concerns only the text
  // of the reply.
  auto text = serialize_state_reply(*reply);
  if (!text) return std::unexpected(text.error().text());
  return *text;
}

CommandAnswer server_favorite_command(const ServerStore& store, std::string_view id, bool favorite) {
  // An unknown id ends the command before the data folder is resolved or anything is recorded for
  // it. Rating and voting start with the same check.
  if (auto found = store.find_server(id); !found) return std::unexpected(found.error().text());
  return answer_vote(set_server_favorite(resolve_data_dir(), id, favorite));
}

CommandAnswer server_rate_command(const ServerStore& store, std::string_view id, std::uint8_t stars) {
  if (auto found = store.find_server(id); !found) return std::unexpected(found.error().text());
  return answer_vote(rate_server(resolve_data_dir(), id, stars));
}

CommandAnswer server_vote_command(const ServerStore& store, std::string_view id) {
  if (auto found = store.find_server(id); !found) return std::unexpected(found.error().text());
  return answer_vote(vote_server(resolve_data_dir(), id));
}

CommandAnswer servers_votes_command() { return serialize_votes(read_server_votes(resolve_data_dir())); }

CommandAnswer server_open_link_command(const ServerStore& store, std::string_view id, bool discord,
                                       const platform::Opener& opener) {
  return answer_null(open_server_link(store, id, discord, opener));
}

CommandAnswer spotify_login_command(SpotifySession& session) { return answer_null(session.authorize()); }

CommandAnswer spotify_status_command(SpotifySession& session) {
  // A failed fetch is answered as an error, not as an empty status; the playback command below
  // does the same.
  auto status = fetch_spotify_profile(session);
  if (!status) return std::unexpected(status.error().text());
  return serialize_spotify_status(*status);
}

CommandAnswer spotify_now_playing_command(SpotifySession& session) {
  auto playing = fetch_spotify_playback(session);
  if (!playing) return std::unexpected(playing.error().text());
  return serialize_now_playing(*playing);
}

CommandAnswer spotify_control_command(SpotifySession& session, std::string_view action, std::optional<std::int64_t> value,
                                      const DesktopPlayer& desktop) {
  return answer_null(control_spotify_player(session, action, value, desktop));
}

CommandAnswer spotify_logout_command(SpotifySession& session) { return answer_null(session.forget()); }

}  // namespace zenvar
