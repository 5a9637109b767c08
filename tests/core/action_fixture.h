#pragma once

// An App driven turn by turn, without threads: its neighbours record every job start and every
// call to the chat presence, the credential store and the settings backup.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/actions.h"
#include "core/app.h"
#include "core/fake_neighbours.h"
#include "core/neighbours.h"
#include "support/temp_dir.h"

namespace zenvar::action_test {

class CoreActionTest : public ::testing::Test {
 protected:
  CoreActionTest();

  void act(CoreAction action) { handle_action(app, std::move(action)); }
  // Sends the events as a job would and runs one tick.
  void tick(std::vector<Event> events);

  static ManifestVersion version(const std::string& id);
  // Lists the versions in the App's version list.
  void list_versions(const std::vector<std::string>& ids);
  // Lists a profile in the records (as loaded, without a save) and returns it.
  Profile listed_profile(const std::string& name, const std::string& version_id, bool select = true);
  Account listed_account(const std::string& name, AccountKind kind, bool select = true);

  // Every later save fails: the data folder lies under a regular file.
  void break_saving();

  // The status texts queued since the start, in order.
  std::vector<std::string> queued_statuses() const;

  template <class J>
  const J* last_job() const {
    if (neighbours.jobs.empty()) return nullptr;
    return std::get_if<J>(&neighbours.jobs.back());
  }

  testing::TempDir dir;
  testing::FakeNeighbours neighbours;
  App app;
};

}  // namespace zenvar::action_test
