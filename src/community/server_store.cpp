/*
 * Guards the current server list and the timed status cache, and hands out copies so that no
 * caller holds a reference into data another thread may replace.
 */
#include "community/server_store.h"

#include <algorithm>
#include <utility>

namespace zenvar {

ServerStore::ServerStore(Clock clock, platform::Opener opener) : clock_(std::move(clock)), opener_(std::move(opener)) {}

void ServerStore::replace_server_list(std::vector<Server> servers) {
  std::lock_guard lock(list_mutex_);
  servers_ = std::move(servers);
}

std::optional<Server> ServerStore::find_server_in_list(std::string_view id) const {
  std::lock_guard lock(list_mutex_);
  const auto found = std::ranges::find(servers_, id, &Server::id);
  if (found == servers_.end()) return std::nullopt;
  return *found;
}

Result<Server> ServerStore::find_server(std::string_view id) const {
  auto found = find_server_in_list(id);
  if (!found) return fail(std::string(kServerNotListedText));
  return std::move(*found);
}

std::optional<ServerStatus> ServerStore::cached_server_status(std::string_view id) const {
  // The clock is read before the lock, so another thread may store a newer entry in between; its
  // negative age still counts as fresh.
  const auto now = clock_();
  std::lock_guard lock(cache_mutex_);
  const auto found = statuses_.find(id);
  if (found == statuses_.end()) return std::nullopt;
  // Truncation to whole seconds keeps an entry fresh at 59.9 s and makes it stale at 60 s.
  const auto age = std::chrono::duration_cast<std::chrono::seconds>(now - found->second.stored_at);
  if (age > kStatusFreshness) return std::nullopt;
  return found->second.status;
}

void ServerStore::cache_server_status(std::string_view id, ServerStatus status) {
  const auto now = clock_();
  std::lock_guard lock(cache_mutex_);
  statuses_.insert_or_assign(std::string(id), CachedStatus{now, std::move(status)});
}

}  // namespace zenvar
