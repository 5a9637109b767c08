#pragma once

// The two threads that follow a running game's standard output and standard error into its log
// (pipe_game_output). They start before the game does and then wait for its pipes, so a system
// that refuses a thread stops the launch before any game runs, and never leaves a game whose
// output nobody reads. A follower that throws ends alone: its pipe closes, the game and the
// launcher go on.

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/error.h"
#include "game/game_output.h"
#include "platform/process.h"

namespace zenvar {

class OutputFollowers {
 public:
  // Starts both followers, each waiting for its pipe; only the standard output's reports to
  // `status`. Fails with the system's reason when a thread cannot be started; a follower already
  // started then ends at once.
  static Result<OutputFollowers> start(const std::shared_ptr<GameLog>& log, const std::string& access_token,
                                       const GameStatusSink& status);

  OutputFollowers(OutputFollowers&&) noexcept = default;
  OutputFollowers& operator=(OutputFollowers&&) = delete;
  OutputFollowers(const OutputFollowers&) = delete;
  OutputFollowers& operator=(const OutputFollowers&) = delete;
  // A follower never handed its pipe ends at once and is joined; one still reading is left to
  // finish on its own.
  ~OutputFollowers();

  // Hands the followers the game's pipes; a pipe that is not open ends its follower at once.
  void follow(platform::PipeReader standard_output, platform::PipeReader standard_error);
  // Waits until both followers have ended, or the drain time has passed; then the ended ones are
  // joined and the others left to finish on their own.
  void drain();
  // The followers read on while the game runs and end with the launcher's process.
  void leave();

 private:
  struct Follower {
    std::thread thread;
    std::promise<int> pipe;  // the descriptor the follower reads, or -1: nothing to read
    std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
    bool handed = false;
  };

  OutputFollowers() = default;
  // Hands the descriptor (or -1) over once; the follower closes it.
  static void hand(Follower& follower, int descriptor);

  std::vector<Follower> followers_;
};

}  // namespace zenvar
