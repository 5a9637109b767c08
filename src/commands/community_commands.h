#pragma once

// The bodies of the server and music commands: read nothing from the invocation, take typed
// arguments, call the community domain, answer compact JSON text or the error's display text.
// The dispatcher runs the asynchronous ones on its blocking pool.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "community/server_store.h"
#include "community/status_ping.h"
#include "community/spotify_player.h"
#include "core/core_queue.h"
#include "platform/opener.h"

namespace zenvar {

using CommandAnswer = std::expected<std::string, std::string>;

// servers_list: the core's snapshot first (its failure, or the load failure's status text, is
// the answer), then the data folder's list, which replaces the store's.
CommandAnswer servers_list_command(const CoreService& core, ServerStore& store);
// server_ping: a fresh cached status, else the listed server's ping (cached, offline included).
CommandAnswer server_ping_command(ServerStore& store, std::string_view id, const PingOptions& options = {});
// join_server: the listed server's address and port to the core, which starts the game.
CommandAnswer join_server_command(const CoreService& core, const ServerStore& store, std::string_view id, bool zclient);
CommandAnswer server_favorite_command(const ServerStore& store, std::string_view id, bool favorite);
CommandAnswer server_rate_command(const ServerStore& store, std::string_view id, std::uint8_t stars);
CommandAnswer server_vote_command(const ServerStore& store, std::string_view id);
CommandAnswer servers_votes_command();
CommandAnswer server_open_link_command(const ServerStore& store, std::string_view id, bool discord,
                                       const platform::Opener& opener = platform::system_opener());

CommandAnswer spotify_login_command(SpotifySession& session);
CommandAnswer spotify_status_command(SpotifySession& session);
CommandAnswer spotify_now_playing_command(SpotifySession& session);
CommandAnswer spotify_control_command(SpotifySession& session, std::string_view action, std::optional<std::int64_t> value,
                                      const DesktopPlayer& desktop = system_desktop_player());
CommandAnswer spotify_logout_command(SpotifySession& session);

}  // namespace zenvar
