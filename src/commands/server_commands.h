#pragma once

// The server browser's commands: the list of community servers, one server's live status, the
// player's own votes, ratings and favourites, a server's links, and joining a server. Every one
// but servers_votes works on the ServerStore, the managed state `store`.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "commands/command_answer.h"
#include "commands/command_call.h"
#include "commands/command_task.h"
#include "commands/shared_arguments.h"
#include "records/server_records.h"
#include "records/snapshot.h"

namespace zenvar {

struct JoinServerArguments {
  std::string id;
  std::optional<bool> zclient;
};

struct ServerFavoriteArguments {
  std::string id;
  bool favorite = false;
};

struct ServerRateArguments {
  std::string id;
  std::uint8_t stars = 0;
};

struct ServerOpenLinkArguments {
  std::string id;
  bool discord = false;
};

// Asynchronous: the list after the core's snapshot, a ping, a launch through the core.
CommandTask<ServerListReply> servers_list(Call<NoArguments> call);
CommandTask<ServerStatus> server_ping(Call<ServerIdArguments> call);
CommandTask<StateReply> join_server(Call<JoinServerArguments> call);

// A small file in the data folder, or the desktop's opener: each runs inside its task.
CommandReply<Vote> server_favorite(Call<ServerFavoriteArguments>& call);
CommandReply<Vote> server_rate(Call<ServerRateArguments>& call);
CommandReply<Vote> server_vote(Call<ServerIdArguments>& call);
CommandReply<ServerVotes> servers_votes(Call<NoArguments>& call);
CommandReply<std::nullptr_t> server_open_link(Call<ServerOpenLinkArguments>& call);

}  // namespace zenvar

namespace zenvar::json {

template <>
struct RecordTraits<JoinServerArguments> : RecordOptions {
  static constexpr std::string_view name = "JoinServerArguments";
  static constexpr auto fields = std::make_tuple(field("id", &JoinServerArguments::id),
                                                 field("zclient", &JoinServerArguments::zclient, Absent::Optional));
};

template <>
struct RecordTraits<ServerFavoriteArguments> : RecordOptions {
  static constexpr std::string_view name = "ServerFavoriteArguments";
  static constexpr auto fields =
      std::make_tuple(field("id", &ServerFavoriteArguments::id), field("favorite", &ServerFavoriteArguments::favorite));
};

template <>
struct RecordTraits<ServerRateArguments> : RecordOptions {
  static constexpr std::string_view name = "ServerRateArguments";
  static constexpr auto fields =
      std::make_tuple(field("id", &ServerRateArguments::id), field("stars", &ServerRateArguments::stars));
};

template <>
struct RecordTraits<ServerOpenLinkArguments> : RecordOptions {
  static constexpr std::string_view name = "ServerOpenLinkArguments";
  static constexpr auto fields =
      std::make_tuple(field("id", &ServerOpenLinkArguments::id), field("discord", &ServerOpenLinkArguments::discord));
};

}  // namespace zenvar::json
