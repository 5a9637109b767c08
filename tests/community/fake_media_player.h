#pragma once

// A music player of our own on the session D-Bus, seen by the launcher as a desktop
// application's media session: it owns org.mpris.MediaPlayer2.<name>, serves the MPRIS Player
// interface's transport methods, its Metadata and Shuffle properties and its capability flags,
// and records every call it answers. It runs on a connection and a thread of its own.

#include <memory>
#include <string>
#include <vector>

namespace zenvar::testing {

struct FakePlayerScript {
  // Every capability flag (CanPlay, CanGoNext, …) answers this.
  bool capable = true;
  // The transport methods and the Shuffle property answer with a D-Bus error.
  bool failing = false;
  // The current track's id in Metadata.
  std::string track = "/org/zenvar/track/7";
};

class FakeMediaPlayer {
 public:
  // Owns the name on the bus that DBUS_SESSION_BUS_ADDRESS names; throws std::runtime_error
  // when it cannot.
  FakeMediaPlayer(const std::string& name, FakePlayerScript script);
  ~FakeMediaPlayer();
  FakeMediaPlayer(const FakeMediaPlayer&) = delete;
  FakeMediaPlayer& operator=(const FakeMediaPlayer&) = delete;

  // "Next", "SetPosition <track> <microseconds>", "Shuffle true"…, in the order they came.
  std::vector<std::string> calls() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The names on the session bus that start with "org.mpris.MediaPlayer2.".
std::vector<std::string> media_players_on_bus();

}  // namespace zenvar::testing
