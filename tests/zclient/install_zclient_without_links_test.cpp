// The client mod's preparation where the data folder's file system makes no hard links (a FAT32
// or exFAT drive): it writes the client mod's jar and the performance jars, sets foreign Iris jars
// aside and works, and a launcher killed at any of its file-changing calls leaves a folder that
// the next preparation completes.

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fake_performance_mods.h"
#include "profiles/interrupted_writes.h"
#include "profiles/profile_folders.h"
#include "support/call_watch.h"
#include "support/no_hard_links.h"
#include "support/temp_dir.h"
#include "zclient/editions.h"
#include "zclient/install_zclient.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::read_file_text;
using testing::write_file;

class ClientModWithoutHardLinks : public ::testing::Test {
 protected:
  ClientModWithoutHardLinks() { fs::create_directories(data_); }

  fs::path game() const { return data_ / "zclient" / "game"; }
  fs::path mods() const { return game() / "mods"; }

  // A client mod folder as a player left it: an older client-mod jar and, with the performance
  // jars chosen and downloaded for the edition's version, the player's mods; with them declined,
  // a foreign Iris among the player's mods, which is set aside.
  void lay_out(bool performance) {
    fs::remove_all(data_ / "zclient");
    write_file(mods() / "zclient-0.9.jar", "an older client mod");
    write_file(mods() / "iris-extra.jar", testing::fabric_mod_jar("iris-extra", "1.0"));
    if (performance) {
      const fs::path folder = zclient_performance_dir(data_, "26.3");
      write_file(folder / "ZenvarPerf-sodium.jar", "sodium");
      write_file(folder / "ZenvarPerf-lithium.jar", "lithium");
      write_file(data_ / "zclient.json", R"({"performance":{"26.3":"installed"}})");
    } else {
      write_file(mods() / "iris-1.8.jar", testing::fabric_mod_jar("iris", "1.8.0"));
      write_file(mods() / "ZenvarPerf-sodium.jar", "left from an earlier install");
      write_file(data_ / "zclient.json", R"({"performance":{"26.3":"declined"}})");
    }
  }

  void expect_prepared(bool performance, const std::string& moment) {
    std::vector<std::string> expected{"ZClient.jar", "iris-extra.jar"};
    if (performance) expected = {"ZClient.jar", "ZenvarPerf-lithium.jar", "ZenvarPerf-sodium.jar", "iris-extra.jar"};
    EXPECT_EQ(folder_names(mods()), expected) << moment;
    if (performance) {
      EXPECT_EQ(read_file_text(mods() / "ZenvarPerf-sodium.jar"), "sodium") << moment;
    } else {
      EXPECT_TRUE(fs::exists(game() / "zclient" / "disabled-mods" / "iris-1.8.jar")) << moment;
    }
  }

  testing::WatchedRun prepare_in_child(const std::vector<testing::SyscallRefusal>& refusals,
                                       const std::vector<testing::CallAction>& actions = {}) {
    return testing::run_watched(nullptr, refusals, actions, [this]() -> Status {
      auto profile = install_zclient(data_, [](const fs::path&) { return std::vector<Server>{}; });
      if (!profile) return std::unexpected(profile.error());
      return {};
    });
  }

  testing::TempDir dir_;
  const fs::path data_ = dir_ / "data";
};

TEST_F(ClientModWithoutHardLinks, PreparesAndAKillAtAnyCallIsCompletedByTheNextStart) {
  const testing::NoHardLinks file_system(data_, dir_ / "fat.img");
  SCOPED_TRACE(file_system.where());
  for (const bool performance : {true, false}) {
    SCOPED_TRACE(performance ? "performance jars chosen" : "performance jars declined");
    lay_out(performance);
    const testing::WatchedRun whole = prepare_in_child(file_system.refusals());
    ASSERT_EQ(whole.ended, 100) << whole.failure;
    expect_prepared(performance, "to the end");
    ASSERT_FALSE(whole.calls.empty());
    for (std::size_t at = 0; at < whole.calls.size(); ++at) {
      const std::string moment = "killed at call " + std::to_string(at) + ": " + testing::describe(whole.calls[at]);
      lay_out(performance);
      const testing::WatchedRun killed = prepare_in_child(file_system.refusals(), {{at, testing::kKillAtCall}});
      EXPECT_EQ(killed.ended, SIGKILL) << moment << ": " << killed.failure;
      // The next start removes what the killed writes left; its preparation completes the rest.
      remove_interrupted_writes(data_);
      const testing::WatchedRun again = prepare_in_child(file_system.refusals());
      EXPECT_EQ(again.ended, 100) << moment << ": " << again.failure;
      expect_prepared(performance, moment);
    }
  }
}

}  // namespace
}  // namespace zenvar
