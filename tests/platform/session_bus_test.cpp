// The rules of the desktop's session bus, shared by the credential store and the music
// controls: only a bus that runs already is used, none is ever started, and nothing waits on one
// past its deadline. Without a bus the music controls simply find no player.

#include "platform/linux/session_bus.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "foundation/safe_open.h"
#include "platform/media_session.h"
#include "support/temp_dir.h"

namespace zenvar::platform {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

// A Unix socket that listens at the path and never answers: the kernel takes connections into
// its queue, and nobody reads them.
UniqueFd mute_listener(const fs::path& path) {
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  EXPECT_EQ(::listen(socket.get(), 16), 0);
  return socket;
}

// Without a bus to reach, or with one GLib would have to start (through dbus-launch, found along
// PATH), there is no bus: the music controls find no player at once and nothing is started.
TEST(SessionBus, NoBusOrOneToStartLeavesTheMusicControlsOff) {
  const TempDir dir;
  const fs::path marker = dir / "dbus-launch-ran";
  testing::write_file(dir / "bin" / "dbus-launch", "#!/bin/sh\ntouch '" + marker.string() + "'\nsleep 30\n");
  fs::permissions(dir / "bin" / "dbus-launch", fs::perms::owner_all);
  fs::create_directory(dir / "runtime");
  const ScopedEnv path("PATH", (dir / "bin").string());
  const ScopedEnv runtime("XDG_RUNTIME_DIR", (dir / "runtime").string());
  const ScopedEnv display("DISPLAY", ":0");
  const std::optional<std::string> addresses[] = {
      std::nullopt,
      "",
      "autolaunch:",
      "autolaunch:scope=*user",
      "unix:path=" + (dir / "no-bus").string() + ";autolaunch:",
  };
  for (const std::optional<std::string>& address : addresses) {
    SCOPED_TRACE(address.value_or("(unset)"));
    const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", address);
    EXPECT_FALSE(session_bus_usable());
    const auto outcome = control_media_player("spotify", MediaAction::Play, 0);
    ASSERT_TRUE(outcome) << outcome.error().text();
    EXPECT_EQ(*outcome, MediaOutcome::NoPlayer);
  }
  EXPECT_FALSE(fs::exists(marker));
}

TEST(SessionBus, ABusIsAnAddressOrTheUsersBusSocket) {
  const TempDir dir;
  fs::create_directory(dir / "runtime");
  const ScopedEnv runtime("XDG_RUNTIME_DIR", (dir / "runtime").string());
  {
    const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir / "bus").string());
    EXPECT_TRUE(session_bus_usable());
  }
  const ScopedEnv no_address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  EXPECT_FALSE(session_bus_usable());
  testing::write_file(dir / "runtime" / "bus", "not a socket");
  EXPECT_FALSE(session_bus_usable());
  fs::remove(dir / "runtime" / "bus");
  const UniqueFd listener = mute_listener(dir / "runtime" / "bus");
  EXPECT_TRUE(session_bus_usable());
}

// A bus that takes the connection and never answers holds the music controls no longer than
// their deadline.
TEST(SessionBus, ABusThatNeverAnswersEndsAtTheDeadline) {
  const TempDir dir;
  const UniqueFd listener = mute_listener(dir / "bus");
  const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir / "bus").string());
  const auto outcome = control_media_player("spotify", MediaAction::Next, 0, std::chrono::milliseconds(300));
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().text(), "Masaüstünün oturum veri yolu (D-Bus) zamanında yanıt vermedi.");
}

}  // namespace
}  // namespace zenvar::platform
