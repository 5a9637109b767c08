/*
 * Runs one thread per output stream of a game, each blocked on a future until a pipe descriptor,
 * or -1 for none, arrives through its promise. After start, follow delivers the descriptors, and
 * then drain or leave gives up the threads; the destructor settles those still joinable. The
 * owner's thread alone uses `handed`, while the atomic `ended` is shared with the follower.
 */
#include "game/output_followers.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <optional>
#include <system_error>
#include <utility>

namespace zenvar {
namespace {

constexpr auto kDrainTime = std::chrono::seconds(1);
constexpr auto kDrainCheck = std::chrono::milliseconds(20);

// The body of a follower thread: waits for its pipe, then follows it to its end.
void follow_when_handed(std::future<int> pipe, std::shared_ptr<GameLog> log, std::string access_token,
                        std::optional<GameStatusSink> status, const std::shared_ptr<std::atomic<bool>>& ended) {
  try {
    const int descriptor = pipe.get();
    if (descriptor >= 0) pipe_game_output(descriptor, std::move(log), std::move(access_token), std::move(status));
  } catch (...) {
    // Whatever a follower meets ends only that follower: pipe_game_output has closed its pipe,
    // so the game writes on without a reader, and the launch and the launcher go on.
  }
  // Reached after a throw too; otherwise drain would wait out its whole deadline for a follower
  // that failed.
  ended->store(true);
}

}  // namespace

Result<OutputFollowers> OutputFollowers::start(const std::shared_ptr<GameLog>& log, const std::string& access_token,
                                               const GameStatusSink& status) {
  OutputFollowers followers;
  followers.followers_.reserve(2);
  // The order matters: entry 0 gets the status sink and entry 1 none, matching the pipe order in
  // follow.
  for (std::optional<GameStatusSink> sink : {std::optional(status), std::optional<GameStatusSink>()}) {
    Follower& follower = followers.followers_.emplace_back();
    try {
      follower.thread = std::thread(follow_when_handed, follower.pipe.get_future(), log, access_token, std::move(sink),
                                    follower.ended);
    } catch (const std::system_error& error) {
      followers.followers_.pop_back();
      return fail("Oyunun çıktısını izleyecek iş parçacığı başlatılamadı", Error::from_error_code(error.code()));
    }
  }
  return followers;
}

OutputFollowers::~OutputFollowers() {
  for (Follower& follower : followers_) {
    if (!follower.thread.joinable()) continue;
    // Joining here could block for as long as the game keeps its pipe open. The thread holds its
    // own copies of the log and `ended`, so it can outlive this object.
    if (follower.handed) {
      follower.thread.detach();
    } else {
      // Without a value the thread would stay in get() and the join would never return.
      hand(follower, -1);
      follower.thread.join();
    }
  }
}

void OutputFollowers::hand(Follower& follower, int descriptor) {
  if (follower.handed) {
    // No follower will take this second descriptor, so it is closed here rather than leaked.
    if (descriptor >= 0) ::close(descriptor);
    return;
  }
  // A promise accepts one value; a second set_value would throw.
  follower.handed = true;
  follower.pipe.set_value(descriptor);
}

void OutputFollowers::follow(platform::PipeReader standard_output, platform::PipeReader standard_error) {
  platform::PipeReader pipes[] = {std::move(standard_output), std::move(standard_error)};
  for (std::size_t i = 0; i < std::min(followers_.size(), std::size(pipes)); ++i) {
    hand(followers_[i], pipes[i].is_open() ? pipes[i].release() : -1);
  }
}

void OutputFollowers::drain() {
  for (Follower& follower : followers_) hand(follower, -1);
  const auto deadline = std::chrono::steady_clock::now() + kDrainTime;
  auto all_ended = [&] {
    return std::ranges::all_of(followers_, [](const Follower& f) { return f.ended->load(); });
  };
  while (!all_ended() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(kDrainCheck);
  for (Follower& follower : followers_) {
    if (!follower.thread.joinable()) continue;
    // The flag is the thread's last step, so this join hardly waits.
    if (follower.ended->load()) {
      follower.thread.join();
    } else {
      follower.thread.detach();
    }
  }
}

void OutputFollowers::leave() {
  for (Follower& follower : followers_) {
    hand(follower, -1);
    if (follower.thread.joinable()) follower.thread.detach();
  }
}

}  // namespace zenvar
