/*
 * Answers the server browser with the help of a ServerStore kept between calls. servers_list
 * replaces the store's list, and the ping, join and vote commands look a server's id up there, so
 * an id is acted on only while it is listed; a cached status is the exception. Slow work, loading
 * the list and pinging, runs as blocking jobs inside coroutines, while votes, ratings and links
 * are plain functions that finish before they return. Joining takes the address and port from the
 * store, never from the request.
 */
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

// The listed server's entry of server-votes.json after `change`; nothing is written for a
// server that is not listed.
template <class Change>
CommandReply<Vote> change_vote(ServerStore& store, const std::string& id, Change change) {
  if (const Result<Server> listed = store.find_server(id); !listed) return answer_failure(listed.error());
  // change runs only here, after the lookup and before this function returns, so the callers'
  // lambdas may capture their locals by reference.
  return answer_of(change(resolve_data_dir()));
}

}  // namespace

CommandTask<ServerListReply> servers_list(Call<NoArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<ServerStore*> store = call.state<ServerStore>("store");
  if (!store) co_return answer_failure(store.error());
  // Only the check for loaded records uses this snapshot; when it refuses, the list is neither
  // loaded nor replaced in the store.
  const CoreResult snapshot = co_await ask_core(**core, command::Snapshot{});
  if (Status loaded = require_loaded_records(snapshot); !loaded) co_return answer_failure(loaded.error());
  Result<ServerListReply> list = co_await run_blocking([] { return load_servers(resolve_data_dir()); });
  if (!list) co_return answer_failure(list.error());
  (*store)->replace_server_list(list->servers);
  // The move comes last because the store is given list->servers just above.
  co_return std::move(*list);
}

// The coroutines below keep their parameters in plain locals: what a task holds across a
// suspension cannot be of a type local to this file. For the same reason a blocking job is
// made before it is awaited, and a request to the core is built before the await (the
// compiler mishandles a braced temporary inside the awaited expression).

CommandTask<ServerStatus> server_ping(Call<ServerIdArguments> call) {
  const Result<ServerStore*> store = call.state<ServerStore>("store");
  if (!store) co_return answer_failure(store.error());
  const Result<ServerIdArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  const std::string id = arguments->id;
  // A fresh status is answered from memory, even for a server no longer listed.
  if (std::optional<ServerStatus> cached = (*store)->cached_server_status(id)) co_return std::move(*cached);
  // The lookup yields a Server of the coroutine's own, so it can be moved into the job below, and
  // a list replaced during the ping does not touch it.
  std::optional<Server> listed = (*store)->find_server_in_list(id);
  if (!listed) co_return answer_failure(std::string(kServerNotListedText));
  BlockingJob<ServerStatus> ping = run_blocking([listed = std::move(*listed)] { return ping_server(listed); });
  Result<ServerStatus> status = co_await ping;
  // A failed ping returns before the cache is written, so the failure is not remembered and a
  // later request can ping again.
  if (!status) co_return answer_failure(status.error());
  (*store)->cache_server_status(id, *status);
  co_return std::move(*status);
}

CommandTask<StateReply> join_server(Call<JoinServerArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<ServerStore*> store = call.state<ServerStore>("store");
  if (!store) co_return answer_failure(store.error());
  const Result<JoinServerArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  std::optional<Server> listed = (*store)->find_server_in_list(arguments->id);
  if (!listed) co_return answer_failure(std::string(kServerNotListedText));
  // An absent zclient goes to the core as false.
  Command join = command::JoinServer{std::move(listed->address), listed->port, arguments->zclient.value_or(false)};
  co_return co_await ask_core(**core, std::move(join));
}

// Runs without suspending: call is only borrowed for the length of the function, so nothing made
// here may keep a reference to it.
CommandReply<Vote> server_favorite(Call<ServerFavoriteArguments>& call) {
  const Result<ServerStore*> store = call.state<ServerStore>("store");
  if (!store) return answer_failure(store.error());
  const Result<ServerFavoriteArguments> arguments = call.arguments();
  if (!arguments) return answer_failure(arguments.error());
  return change_vote(**store, arguments->id, [&](const std::filesystem::path& data_dir) {
    return set_server_favorite(data_dir, arguments->id, arguments->favorite);
  });
}

CommandReply<Vote> server_rate(Call<ServerRateArguments>& call) {
  const Result<ServerStore*> store = call.state<ServerStore>("store");
  if (!store) return answer_failure(store.error());
  const Result<ServerRateArguments> arguments = call.arguments();
  if (!arguments) return answer_failure(arguments.error());
  return change_vote(**store, arguments->id, [&](const std::filesystem::path& data_dir) {
    return rate_server(data_dir, arguments->id, arguments->stars);
  });
}

// Sends only the id: unlike the favourite and the rating, there is no value to set, so vote_server
// alone decides the resulting entry.
CommandReply<Vote> server_vote(Call<ServerIdArguments>& call) {
  const Result<ServerStore*> store = call.state<ServerStore>("store");
  if (!store) return answer_failure(store.error());
  const Result<ServerIdArguments> arguments = call.arguments();
  if (!arguments) return answer_failure(arguments.error());
  return change_vote(**store, arguments->id,
                     [&](const std::filesystem::path& data_dir) { return vote_server(data_dir, arguments->id); });
}

// Needs no ServerStore, so it can answer before servers_list has ever filled the list.
CommandReply<ServerVotes> servers_votes(Call<NoArguments>&) { return read_server_votes(resolve_data_dir()); }

CommandReply<std::nullptr_t> server_open_link(Call<ServerOpenLinkArguments>& call) {
  const Result<ServerStore*> store = call.state<ServerStore>("store");
  if (!store) return answer_failure(store.error());
  const Result<ServerOpenLinkArguments> arguments = call.arguments();
  if (!arguments) return answer_failure(arguments.error());
  if (Status opened = open_server_link(**store, arguments->id, arguments->discord); !opened) {
    return answer_failure(opened.error());
  }
  // Success has nothing to report, so the answer is a null value; only a failure carries text.
  return nullptr;
}

}  // namespace zenvar
