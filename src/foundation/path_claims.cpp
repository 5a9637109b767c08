/*
 * Keeps one process-wide set of held paths, guarded by a mutex. Claiming waits until the
 * normalised path is absent and then inserts it; the returned object's destructor erases it and
 * wakes the waiters. A thread must not claim a path it already holds, as it would wait for itself.
 */
#include "foundation/path_claims.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <utility>

namespace zenvar {
namespace {

struct Claims {
  std::mutex mutex;
  std::condition_variable released;
  std::set<std::filesystem::path> held;
};

Claims& claims() {
  static Claims all;
  return all;
}

// One spelling per place, so that "a/b" and "a/./b" are the same claim.
std::filesystem::path key_of(const std::filesystem::path& path) { return path.lexically_normal(); }

}  // namespace

PathClaim::PathClaim(std::filesystem::path path) : path_(std::move(path)) {}

PathClaim::PathClaim(PathClaim&& other) noexcept : path_(std::exchange(other.path_, {})) {}

PathClaim::~PathClaim() {
  if (path_.empty()) return;
  Claims& all = claims();
  {
    const std::lock_guard lock(all.mutex);
    all.held.erase(path_);
  }
  // All waiters share one condition variable whatever their path, so waking a single one could
  // pick a waiter whose path is still held.
  all.released.notify_all();
}

PathClaim claim_path(const std::filesystem::path& path) {
  std::filesystem::path key = key_of(path);
  Claims& all = claims();
  std::unique_lock lock(all.mutex);
  all.released.wait(lock, [&] { return !all.held.contains(key); });
  all.held.insert(key);
  return PathClaim(std::move(key));
}

bool path_claimed(const std::filesystem::path& path) {
  Claims& all = claims();
  const std::lock_guard lock(all.mutex);
  return all.held.contains(key_of(path));
}

}  // namespace zenvar
