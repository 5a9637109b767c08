#pragma once

// The server list that the last servers_list loaded, and the short-lived cache of server
// statuses, shared by the server commands, with the desktop opener through which a listed
// server's links are opened. Each half has its own lock, held only to copy or replace; no file
// or network work happens under either, and they are never held together.

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "community/server_status.h"
#include "foundation/error.h"
#include "platform/opener.h"
#include "records/server_records.h"

namespace zenvar {

inline constexpr std::string_view kServerNotListedText = "Sunucu listede bulunamadı.";
// A cached status is fresh while its age in whole seconds is at most this.
inline constexpr std::chrono::seconds kStatusFreshness{59};

class ServerStore {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // The clock must be monotonic; tests pass one they move by hand, and an opener that records.
  explicit ServerStore(Clock clock = [] { return std::chrono::steady_clock::now(); },
                       platform::Opener opener = platform::system_opener());
  ServerStore(const ServerStore&) = delete;
  ServerStore& operator=(const ServerStore&) = delete;

  void replace_server_list(std::vector<Server> servers);
  // A copy of the first server whose id equals the text byte for byte.
  std::optional<Server> find_server_in_list(std::string_view id) const;
  // The same, failing with "Sunucu listede bulunamadı." when the id is not listed.
  Result<Server> find_server(std::string_view id) const;

  const platform::Opener& link_opener() const { return opener_; }

  std::optional<ServerStatus> cached_server_status(std::string_view id) const;
  // Stores the status with the current instant, replacing an older entry of the id.
  void cache_server_status(std::string_view id, ServerStatus status);

 private:
  struct CachedStatus {
    std::chrono::steady_clock::time_point stored_at;
    ServerStatus status;
  };

  Clock clock_;
  platform::Opener opener_;
  mutable std::mutex list_mutex_;
  std::vector<Server> servers_;
  mutable std::mutex cache_mutex_;
  std::map<std::string, CachedStatus, std::less<>> statuses_;
};

}  // namespace zenvar
