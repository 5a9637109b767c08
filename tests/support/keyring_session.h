#pragma once

// Running a test against the real Secret Service: the test runs its program again as a child of
// dbus-run-session (a private session bus) with a temporary home, and the child starts an
// unlocked gnome-keyring-daemon before it uses the keyring.
//
//   TEST(Suite, Name) {
//     if (!testing::in_keyring_session()) {
//       if (auto missing = testing::keyring_tools_missing()) GTEST_SKIP() << *missing;
//       testing::rerun_in_keyring_session("Suite.Name");
//       return;
//     }
//     testing::KeyringDaemon keyring;
//     ASSERT_TRUE(keyring.ready()) << keyring.log();
//     ... use platform::make_secret_service_store() ...
//   }

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace zenvar::testing {

// True in the child that rerun_in_keyring_session started.
bool in_keyring_session();

// Why the real keyring cannot be tested on this machine, or none when it can.
std::optional<std::string> keyring_tools_missing();

// Which services the private bus starts on demand: the system's (a call to the Secret Service
// starts gnome-keyring-daemon), or none, so that a name nobody owns stays unowned.
enum class BusActivation { System, None };

// Runs the one test of this program again inside a private session bus and a fresh home, and
// expects it to pass (the child's output is shown when it does not).
void rerun_in_keyring_session(const std::string& test_name, BusActivation activation = BusActivation::System);

// How the keyring daemon starts: unlocking the login keyring with its password (creating it the
// first time), or as a desktop does before the user has logged in: a login keyring left from an
// earlier daemon of the session stays locked, and none is created.
enum class KeyringStart { Unlocked, Locked };

// Inside the session: a keyring daemon that owns the Secret Service's bus name, for the guard's
// lifetime.
class KeyringDaemon {
 public:
  explicit KeyringDaemon(KeyringStart start = KeyringStart::Unlocked);
  ~KeyringDaemon();
  KeyringDaemon(const KeyringDaemon&) = delete;
  KeyringDaemon& operator=(const KeyringDaemon&) = delete;

  bool ready() const { return ready_; }
  std::string log() const;
  // Locks the login keyring as the desktop's screen lock would; true when it is locked.
  bool lock() const;

 private:
  std::filesystem::path log_;
  std::optional<pid_t> pid_;
  bool ready_ = false;
};

}  // namespace zenvar::testing
