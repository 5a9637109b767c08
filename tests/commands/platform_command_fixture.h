#pragma once

// The dispatcher with both plan stores and the CurseForge keys, over a bare core queue that the
// test answers: every snapshot is the test's state (one Fabric profile and one Vanilla profile by
// default), and mod jobs are carried out at once on the test's thread as the core's job worker
// would. Both platforms' fakes serve on loopback.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../platforms/platform_fixture.h"
#include "commands/dispatch_fixture.h"
#include "commands/dispatcher.h"
#include "core/core_queue.h"

namespace zenvar::testing {

class PlatformCommandsTest : public PlatformFixture {
 protected:
  PlatformCommandsTest();

  Profile profile_with(std::string version, Loader loader) const;

  // Dispatches the command, answers every core request it sends, and gives its answer.
  RecordedAnswer call(const std::string& command, const nlohmann::json& arguments);
  nlohmann::json ok(const std::string& command, const nlohmann::json& arguments);
  std::string failure(const std::string& command, const nlohmann::json& arguments);

  std::filesystem::path game_dir(const Profile& profile) const { return data_ / "instances" / profile.id.to_string(); }
  std::filesystem::path mods_dir() const { return game_dir(fabric_) / "mods"; }

  ScopedEnv data_dir_{"ZENVARLAUNCHER_DATA_DIR", data_.string()};
  std::optional<CoreQueueReceiver> receiver_;
  std::shared_ptr<RecordingEmitter> emitter_ = std::make_shared<RecordingEmitter>();
  std::unique_ptr<CommandDispatcher> dispatcher_;
  AnswerBox answers_;
  AppState state_;
  Profile fabric_;
  std::size_t core_requests_ = 0;
  std::vector<Status> job_outcomes_;
  std::vector<std::string> statuses_;
};

}  // namespace zenvar::testing
