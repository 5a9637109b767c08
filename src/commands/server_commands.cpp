#include "commands/server_commands.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "commands/blocking_job.h"
#include "commands/core_reply.h"
#include "community/server_links.h"
#include "community/server_list.h"
#include "community/server_store.h"
#include "community/server_votes.h"
#include "community/status_ping.h"
#include "foundation/data_dir.h"
#include "records/snapshot.h"

namespace zenvar {
namespace {

// The store, then the server id: the first two parameters of the synchronous server commands.
struct ServerCall {
  ServerStore* store = nullptr;
  std::string id;
};

Result<ServerCall> read_server_call(CommandCall& call) {
  const Result<ServerStore*> store = call.state<ServerStore>("store");
  if (!store) return std::unexpected(store.error());
  Result<std::string> id = call.argument<std::string>("id");
  if (!id) return std::unexpected(id.error());
  return ServerCall{*store, std::move(*id)};
}

// The listed server's entry of server-votes.json after `change`; nothing is written for a
// server that is not listed.
template <class Change>
CommandAnswer change_vote(const ServerCall& server, Change change) {
  if (const Result<Server> listed = server.store->find_server(server.id); !listed) return answer_failure(listed.error());
  const Result<Vote> vote = change(resolve_data_dir());
  if (!vote) return answer_failure(vote.error());
  return serialize_vote(*vote);
}

}  // namespace

CommandTask servers_list(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<ServerStore*> store = call.state<ServerStore>("store");
  if (!store) co_return answer_failure(store.error());
  const CoreResult snapshot = co_await ask_core(**core, command::Snapshot{});
  if (Status loaded = require_loaded_records(snapshot); !loaded) co_return answer_failure(loaded.error());
  const Result<ServerListReply> list = co_await run_blocking([] { return load_servers(resolve_data_dir()); });
  if (!list) co_return answer_failure(list.error());
  (*store)->replace_server_list(list->servers);
  co_return serialize_server_list(*list);
}

// The coroutines below keep their parameters in plain locals: what a task holds across a
// suspension cannot be of a type local to this file. For the same reason a blocking job is
// made before it is awaited, and a request to the core is built before the await (the
// compiler mishandles a braced temporary inside the awaited expression).

CommandTask server_ping(CommandCall call) {
  const Result<ServerStore*> store = call.state<ServerStore>("store");
  if (!store) co_return answer_failure(store.error());
  const Result<std::string> id = call.argument<std::string>("id");
  if (!id) co_return answer_failure(id.error());
  // A fresh status is answered from memory, even for a server no longer listed.
  if (const auto cached = (*store)->cached_server_status(*id)) co_return serialize_server_status(*cached);
  std::optional<Server> listed = (*store)->find_server_in_list(*id);
  if (!listed) co_return answer_failure(std::string(kServerNotListedText));
  BlockingJob<ServerStatus> ping = run_blocking([listed = std::move(*listed)] { return ping_server(listed); });
  const Result<ServerStatus> status = co_await ping;
  if (!status) co_return answer_failure(status.error());
  (*store)->cache_server_status(*id, *status);
  co_return serialize_server_status(*status);
}

CommandTask join_server(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<ServerStore*> store = call.state<ServerStore>("store");
  if (!store) co_return answer_failure(store.error());
  const Result<std::string> id = call.argument<std::string>("id");
  if (!id) co_return answer_failure(id.error());
  const Result<std::optional<bool>> zclient = call.argument<std::optional<bool>>("zclient");
  if (!zclient) co_return answer_failure(zclient.error());
  std::optional<Server> listed = (*store)->find_server_in_list(*id);
  if (!listed) co_return answer_failure(std::string(kServerNotListedText));
  Command join = command::JoinServer{std::move(listed->address), listed->port, zclient->value_or(false)};
  const CoreResult reply = co_await ask_core(**core, std::move(join));
  co_return answer_core_reply(reply);
}

CommandAnswer server_favorite(CommandCall& call) {
  const Result<ServerCall> server = read_server_call(call);
  if (!server) return answer_failure(server.error());
  const Result<bool> favorite = call.argument<bool>("favorite");
  if (!favorite) return answer_failure(favorite.error());
  return change_vote(*server, [&](const std::filesystem::path& data_dir) {
    return set_server_favorite(data_dir, server->id, *favorite);
  });
}

CommandAnswer server_rate(CommandCall& call) {
  const Result<ServerCall> server = read_server_call(call);
  if (!server) return answer_failure(server.error());
  const Result<std::uint8_t> stars = call.argument<std::uint8_t>("stars");
  if (!stars) return answer_failure(stars.error());
  return change_vote(*server,
                     [&](const std::filesystem::path& data_dir) { return rate_server(data_dir, server->id, *stars); });
}

CommandAnswer server_vote(CommandCall& call) {
  const Result<ServerCall> server = read_server_call(call);
  if (!server) return answer_failure(server.error());
  return change_vote(*server, [&](const std::filesystem::path& data_dir) { return vote_server(data_dir, server->id); });
}

CommandAnswer servers_votes(CommandCall&) { return serialize_votes(read_server_votes(resolve_data_dir())); }

CommandAnswer server_open_link(CommandCall& call) {
  const Result<ServerCall> server = read_server_call(call);
  if (!server) return answer_failure(server.error());
  const Result<bool> discord = call.argument<bool>("discord");
  if (!discord) return answer_failure(discord.error());
  if (Status opened = open_server_link(*server->store, server->id, *discord); !opened) {
    return answer_failure(opened.error());
  }
  return answer_null();
}

}  // namespace zenvar
