#pragma once

// A core App on a temporary data folder whose neighbours record what the core asks of them (jobs
// started, folders and links opened) instead of doing it, so commands run turn by turn without
// threads.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/app.h"
#include "core/core_queue.h"
#include "core/jobs.h"
#include "core/fake_neighbours.h"
#include "core/test_app.h"
#include "core/test_app.h"
#include "support/temp_dir.h"

namespace zenvar::testing {

Profile make_profile(const std::string& name, ProfileKind kind, const std::string& version,
                     Loader loader = Loader::Vanilla, std::optional<std::string> loader_version = std::nullopt);

class CommandTest : public ::testing::Test {
 protected:
  CommandTest();

  // Setup edits of the records, straight into the App.
  Profile add_profile(Profile profile, bool selected = false);
  Account add_account(const std::string& name, bool selected = false);
  // Every later save fails: the data folder lies under a regular file.
  void break_saving();
  // An App that can launch: an account, a selected Vanilla profile and its official version.
  void make_launchable();

  template <typename J>
  J& only_job() {
    EXPECT_EQ(neighbours.jobs.size(), 1u);
    return std::get<J>(neighbours.jobs.at(0));
  }

  TempDir data;
  FakeNeighbours neighbours;
  App app;
};

// The reply's error text, or a note that it was a snapshot.
std::string error_of(const CoreResult& result);

}  // namespace zenvar::testing
