/*
 * Tests the system-backed neighbours against real threads, an in-memory credential store and a
 * temporary folder. Jobs are started with the sending half of an event channel, and the test
 * thread polls the other half until the job has reported or the wait runs out. The stored-session
 * test looks into the same store that the object under test works on, and the client mod test
 * writes marker and state files to disk and compares the answers read from them.
 */
#include "core/system_neighbours.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "auth/stored_sessions.h"
#include "job_events.h"
#include "profiles/profile_folders.h"
#include "records/client_mod_state.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

using testing::TempDir;

TEST(SystemNeighboursTest, AStartedJobRunsOnItsOwnThreadAndReports) {
  SystemNeighbours neighbours(platform::make_memory_credential_store());
  auto [sender, receiver] = make_event_channel();
  ASSERT_TRUE(neighbours.start_job(job::News{sender, nullptr}));
  std::optional<Event> event;
  // The job reports from another thread, so the test polls: 500 tries of 10 ms give it about five
  // seconds, and the loop leaves as soon as an event is there.
  for (int tries = 0; tries < 500 && !event; ++tries) {
    event = receiver.try_receive();
    if (!event) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(event);
  EXPECT_TRUE(std::holds_alternative<event::News>(*event));
}

// A job thread has nothing above it: a body that throws would end the launcher. Its job ends
// failed instead, with the exception's text, and the process goes on.
TEST(SystemNeighboursTest, AJobWhoseBodyThrowsEndsFailedAndTheProcessGoesOn) {
  SystemNeighbours neighbours(platform::make_memory_credential_store());
  auto [sender, receiver] = make_event_channel();
  // The body refers to this object and throws a copy of it on the job's thread, so it has to live
  // until the job's end is received.
  const std::filesystem::filesystem_error thrown("cannot create directory", "/veri/instances",
                                                 std::make_error_code(std::errc::read_only_file_system));
  job::ModJob job{.events = sender,
                  .procedure = [&thrown](const auto&, const auto&, const auto&, auto) -> Status { throw thrown; }};
  ASSERT_TRUE(neighbours.start_job(std::move(job)));
  std::optional<Event> event;
  for (int tries = 0; tries < 500 && !event; ++tries) {
    event = receiver.try_receive();
    if (!event) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(event);
  const auto* finished = std::get_if<event::Finished>(&*event);
  ASSERT_NE(finished, nullptr);
  EXPECT_EQ(finished->result, std::unexpected(std::string(kJobThrewText) + ": " + thrown.what()));
}

TEST(SystemNeighboursTest, RemovesOnlyAMicrosoftAccountsStoredSession) {
  auto owned = platform::make_memory_credential_store();
  // Taken before the move: ownership passes on, but the store stays where it is, so the test can
  // go on reading it.
  platform::CredentialStore& store = *owned;
  SystemNeighbours neighbours(std::move(owned));
  Account microsoft{Uuid::random_v4(), "Alex", "0123456789abcdef0123456789abcdef", AccountKind::Microsoft};
  // It shares the id and uuid of the Microsoft account, so the kind alone can keep the stored
  // session from being deleted.
  Account local{microsoft.id, "Alex", microsoft.uuid, AccountKind::Local};
  const platform::CredentialEntry entry = microsoft_session_entry(microsoft).value();
  ASSERT_TRUE(store.write(entry, "refresh-token"));

  ASSERT_TRUE(neighbours.delete_microsoft_session(local));
  EXPECT_EQ(store.read(entry).value(), "refresh-token");
  ASSERT_TRUE(neighbours.delete_microsoft_session(microsoft));
  EXPECT_EQ(store.read(entry).value(), std::nullopt);
  EXPECT_TRUE(neighbours.delete_microsoft_session(microsoft));  // nothing left is no error
}

TEST(SystemNeighboursTest, ReadsTheClientModsLinkedProfileAndSelectedEdition) {
  const TempDir dir;
  SystemNeighbours neighbours(platform::make_memory_credential_store());
  const Uuid linked = Uuid::random_v4();
  const Uuid players_own = Uuid::random_v4();
  // The client mod's older installations made a profile of its name; the player's is another.
  ASSERT_TRUE(write_profile_marker(dir.path(), Profile{.id = linked, .name = "ZClient", .version = "1.20.1"}));
  // The two markers differ only in id and name, so the refusal of this one below has to come from
  // its name.
  ASSERT_TRUE(write_profile_marker(dir.path(), Profile{.id = players_own, .name = "Benim", .version = "1.20.1"}));
  struct Case {
    const char* name;
    std::optional<ClientModState> state;  // none: no state file
    std::optional<Uuid> expected;
  };
  const Case cases[] = {
      {"no state file", std::nullopt, std::nullopt},
      {"nothing linked", ClientModState{}, std::nullopt},
      {"a linked profile", ClientModState{.profile = linked, .minecraft = "1.20.1"}, linked},
      {"its own profile", ClientModState{.profile = ZCLIENT_PROFILE_ID}, std::nullopt},
      {"a player's own profile is never dropped", ClientModState{.profile = players_own}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the state of the case before; removing a file that does not exist is no error.
    std::filesystem::remove(dir / "zclient.json");
    if (c.state) {
      ASSERT_TRUE(write_zclient_state(dir.path(), *c.state));
    }
    EXPECT_EQ(neighbours.zclient_linked_profile(dir.path()), c.expected);
    // 1.20.1 is recorded in one case, but only the default edition is available.
    EXPECT_EQ(neighbours.zclient_selected_version(dir.path()), "26.3");
  }
}

}  // namespace
}  // namespace zenvar
