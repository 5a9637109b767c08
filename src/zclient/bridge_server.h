#pragma once

// The bridge: a small HTTP/1.1 server on 127.0.0.1, on a port the system chooses, through which
// the running client mod talks to the launcher. One thread accepts connections and reads their
// requests; requests that have arrived are answered on a few reused threads. At most 16
// connections at a time, one request each, every request's head and body within one deadline.
// It runs until the process ends; its bridge.json is taken away when the launcher ends.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/error.h"
#include "zclient/bridge_context.h"

namespace zenvar {

inline constexpr std::uint32_t kBridgeMaxConnections = 16;

struct BridgeEndpoint {
  std::uint16_t port = 0;
  std::string token;
};

// Binds, makes the token, writes bridge.json and starts the listener; the first failure ends it
// with nothing left listening.
Result<BridgeEndpoint> open_bridge(BridgeServices services, const std::filesystem::path& data_dir);

// The bridges a launcher publishes, and their withdrawal when it ends: the token in bridge.json
// is good only while the launcher runs, so it does not stay on disk after it. Any thread.
class BridgePublication {
 public:
  BridgePublication() = default;
  ~BridgePublication();
  BridgePublication(const BridgePublication&) = delete;
  BridgePublication& operator=(const BridgePublication&) = delete;

  // Opens a bridge and records its bridge.json, as start-up does, which goes on without a bridge:
  // a failure is written to standard error. Once withdrawn, opens nothing.
  void start(BridgeServices services, const std::filesystem::path& data_dir);
  // Removes the bridge.json of every bridge started, where it still names that bridge; later
  // starts open nothing. A file that cannot be removed is left: it is readable by its owner
  // only, and the next start replaces it.
  void withdraw();
  // withdraw()'s removals for a process that is ended by force (platform/termination_watch.h):
  // async-signal-safe calls only, nothing allocated and no lock taken, so any thread may call it
  // while any other is stuck, inside start() or withdraw() included.
  void withdraw_by_force() noexcept;

 private:
  // What withdraw_by_force needs of one bridge, made as soon as its file is written and never
  // changed or freed while the publication lives.
  struct ForcedRemoval {
    std::string path;
    std::string text;
    const ForcedRemoval* next;
  };

  std::mutex mutex_;
  bool withdrawn_ = false;
  std::vector<std::pair<std::filesystem::path, BridgeEndpoint>> published_;  // data folder, bridge
  std::atomic<const ForcedRemoval*> forced_{nullptr};                         // the newest first
};

// The launcher's own publication: start_bridge starts on it, and the program's end withdraws it.
BridgePublication& launcher_bridge_publication();
// withdraw_by_force on the launcher's own publication, which has nothing to remove before it
// exists: the step that the window's forced end runs.
void withdraw_launcher_bridge_by_force() noexcept;
void start_bridge(BridgeServices services, const std::filesystem::path& data_dir);

}  // namespace zenvar
