/*
 * Holds one process-wide checkpoint callback, which can be replaced while unpackings run. The
 * mutex guards only the pointer to it: pass_unpack_checkpoint copies the pointer under the lock
 * and makes the call after releasing it. load_unpack_hold_from_environment installs a callback
 * through set_unpack_checkpoint like any other.
 */
#include "foundation/unpack_checkpoint_test_hooks.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/unpack_checkpoint.h"

namespace zenvar {
namespace {

constexpr auto kLongestHold = std::chrono::minutes(2);
constexpr auto kHoldCheck = std::chrono::milliseconds(10);

std::mutex checkpoint_mutex;
std::shared_ptr<const UnpackCheckpoint> current_checkpoint;

std::shared_ptr<const UnpackCheckpoint> checkpoint_now() {
  std::lock_guard lock(checkpoint_mutex);
  return current_checkpoint;
}

}  // namespace

void pass_unpack_checkpoint(const std::atomic<bool>& cancel) {
  // The local shared_ptr keeps the callback alive if another thread replaces it during the call,
  // and a long hold does not block that thread.
  if (const auto checkpoint = checkpoint_now(); checkpoint != nullptr && *checkpoint) (*checkpoint)(cancel);
}

void set_unpack_checkpoint(UnpackCheckpoint checkpoint) {
  auto shared = checkpoint ? std::make_shared<const UnpackCheckpoint>(std::move(checkpoint)) : nullptr;
  std::lock_guard lock(checkpoint_mutex);
  current_checkpoint = std::move(shared);
}

void load_unpack_hold_from_environment() {
  const char* named = std::getenv("ZENVARLAUNCHER_TEST_UNPACK_HOLD");
  if (named == nullptr || *named == '\0') return;
  // std::function needs a copyable callable and a once_flag cannot be copied, so all copies share
  // one flag.
  set_unpack_checkpoint([marker = std::filesystem::path(named), held = std::make_shared<std::once_flag>()](
                            const std::atomic<bool>& cancel) {
    std::call_once(*held, [&] {
      // The temporary stream closes at the end of this statement, so the marker is written before
      // the wait begins.
      std::ofstream(marker) << "held\n";
      const auto deadline = std::chrono::steady_clock::now() + kLongestHold;
      while (!cancel.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(kHoldCheck);
    });
  });
}

}  // namespace zenvar
