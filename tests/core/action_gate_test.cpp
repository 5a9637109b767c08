/*
 * Checks which actions run while a job is busy, the game is running, loading failed or the
 * instance lock is absent. The table test compares a Trace of the App taken before and after an
 * action: any difference counts as having run, equality as refused. The later tests look closely
 * at Cancel and FetchNews, which get through even while the App is busy. A new row must therefore
 * have an effect that Trace records, or a permitted action would look refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/action_fixture.h"

namespace zenvar::action_test {
namespace {

// Everything an action can touch; a refused action leaves all of it as it was.
struct Trace {
  std::string status;
  std::size_t pending_events;
  std::uint64_t revision;
  std::size_t jobs;
  // Holds the value of the flag, not the shared pointer, so raising the flag in place shows up as
  // a difference.
  bool cancel_raised;
  bool news_loading;
  bool restore_confirmed;
  std::string account_name;
  State records;
  std::optional<ManifestVersion> selected_version;
  std::optional<ManifestVersion> profile_version;

  // Compares all members in turn, so a field added to Trace takes part without further changes,
  // provided its type can be compared.
  friend bool operator==(const Trace&, const Trace&) = default;
};

class ActionGateTest : public CoreActionTest {
 protected:
  Trace trace() const {
    return Trace{app.status,
                 app.pending_events.size(),
                 app.revision,
                 neighbours.jobs.size(),
                 app.cancel_flag->load(),
                 app.news_loading,
                 app.restore_confirmed,
                 app.account_name,
                 app.records,
                 app.selected_version,
                 app.profile_version};
  }
};

TEST_F(ActionGateTest, WhatRunsWhileBusyRunningOrAfterALoadFailure) {
  // Combinations of the App's flags, not separate states: a running game is tested together with
  // busy, since that pairing lets account actions through while profile changes stay blocked.
  enum class Flags { Busy, BusyAndRunning, LoadFailed, BusyAndLoadFailed, NoLock, Idle };
  struct Case {
    const char* name;
    CoreAction action;
    Flags flags;
    // Whether the action is expected to leave any difference in the Trace.
    bool runs;
  };
  // Neither the profile nor the account is listed in the records; the select actions carry the
  // whole value with them.
  const Profile profile{.id = Uuid::random_v4(), .name = "Yeni", .version = "1.21.4"};
  const Account account{.id = Uuid::random_v4(), .name = "Alex", .uuid = std::string(32, '1')};
  const std::vector<Case> cases = {
      {"input text while busy and failed", action::SetAccountName{"Alex"}, Flags::BusyAndLoadFailed, true},
      {"news while busy and failed", action::FetchNews{}, Flags::BusyAndLoadFailed, true},
      {"cancel while busy and failed", action::Cancel{}, Flags::BusyAndLoadFailed, true},
      {"select account while busy", action::SelectAccount{account}, Flags::Busy, false},
      {"select account while the game runs", action::SelectAccount{account}, Flags::BusyAndRunning, true},
      {"add local account while the game runs", action::AddLocalAccount{}, Flags::BusyAndRunning, true},
      {"select profile while the game runs", action::SelectProfile{profile}, Flags::BusyAndRunning, false},
      {"save settings after a load failure", action::SaveSettings{}, Flags::LoadFailed, false},
      {"confirm restore while busy", action::ConfirmRestore{}, Flags::Busy, false},
      {"new profile version while busy", action::SetNewProfileVersion{version("1.21.4")}, Flags::Busy, false},
      {"new profile version when idle", action::SetNewProfileVersion{version("1.21.4")}, Flags::Idle, true},
      {"recover profiles after a load failure", action::RecoverProfiles{}, Flags::LoadFailed, true},
      {"recover profiles while busy", action::RecoverProfiles{}, Flags::Busy, false},
      {"recover profiles without the lock", action::RecoverProfiles{}, Flags::NoLock, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three flags are assigned anew for each row, so nothing is inherited from the row before.
    app.busy = c.flags == Flags::Busy || c.flags == Flags::BusyAndRunning || c.flags == Flags::BusyAndLoadFailed;
    app.running = c.flags == Flags::BusyAndRunning;
    app.load_failed = c.flags == Flags::LoadFailed || c.flags == Flags::BusyAndLoadFailed;
    // Keeps a share of the lock while a NoLock row drops the App's own, so the same lock can be
    // put back after the action.
    const LockShare lock = app.instance_lock;
    if (c.flags == Flags::NoLock) app.instance_lock.reset();
    // Differs from the "Alex" typed in the first row; with equal names that action would run and
    // leave no difference.
    app.account_name = "Steve";
    // A flag still up from an earlier Cancel would hide the next one. After a load failure Cancel
    // keeps the status, so the flag is its visible effect.
    app.cancel_flag = make_cancel_flag();

    const Trace before = trace();
    act(c.action);
    EXPECT_EQ(trace() != before, c.runs);

    app.instance_lock = lock;
    // These fields would carry over into later rows. A news_loading left true makes FetchNews do
    // nothing, and a profile version already set hides that the same one is set again.
    app.news_loading = false;
    app.restore_confirmed = false;
    app.profile_version.reset();
  }
}

TEST_F(ActionGateTest, CancelRaisesTheFlagAndSaysSo) {
  app.busy = true;
  // Keeps the flag the running job would hold, to show that Cancel raises that very object and
  // does not swap in a new one.
  const CancelFlag flag = app.cancel_flag;
  act(action::Cancel{});
  EXPECT_TRUE(flag->load());
  EXPECT_EQ(app.status, "İptal isteniyor; devam eden indirme tamamlanınca duracak.");
  // Cancel is a request: busy stays set, as the job has not ended yet.
  EXPECT_TRUE(app.busy);
}

// With no job running there is nothing to stop: the flag stays down (the next job that keeps the
// current flag must not start cancelled) and no cancel text appears.
TEST_F(ActionGateTest, CancelWithNothingRunningChangesNothing) {
  app.status = "Ayarlar kaydedildi.";
  const CancelFlag flag = app.cancel_flag;
  act(action::Cancel{});
  EXPECT_FALSE(flag->load());
  EXPECT_EQ(app.status, "Ayarlar kaydedildi.");
  EXPECT_TRUE(app.pending_events.empty());
}

// The reason the records could not be loaded is the only place the user learns it.
TEST_F(ActionGateTest, CancelAfterALoadFailureKeepsTheReason) {
  app.busy = true;
  app.load_failed = true;
  app.status = "Ayar dosyası ve kurtarma kopyası okunamadı; dosyalar korunuyor: bozuk";
  act(action::Cancel{});
  // The job is still told to stop; what differs from an ordinary cancel is that the status text is
  // left alone.
  EXPECT_TRUE(app.cancel_flag->load());
  EXPECT_EQ(app.status, "Ayar dosyası ve kurtarma kopyası okunamadı; dosyalar korunuyor: bozuk");
  EXPECT_TRUE(app.pending_events.empty());
}

TEST_F(ActionGateTest, FetchNewsStartsOneJobUntilItsResultArrives) {
  // News loads beside other work, so neither a busy App nor a running game may hold it back.
  app.busy = true;
  app.running = true;
  act(action::FetchNews{});
  act(action::FetchNews{});
  // The second request finds news_loading set and starts nothing, so repeated clicks give one job.
  ASSERT_EQ(neighbours.jobs.size(), 1u);
  EXPECT_NE(last_job<job::News>(), nullptr);
  EXPECT_TRUE(app.news_loading);
  EXPECT_TRUE(app.busy);

  // An empty article list is still a result: it clears news_loading, and the next request starts a
  // second job.
  tick({event::News{std::vector<NewsArticle>{}}});
  act(action::FetchNews{});
  EXPECT_EQ(neighbours.jobs.size(), 2u);
}

}  // namespace
}  // namespace zenvar::action_test
