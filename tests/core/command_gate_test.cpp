/*
 * Sends commands through handle_command and checks two things: the reply, which is a snapshot or
 * an error text, and what the command left in the App and its recording neighbours. The first
 * table covers which commands pass while a job runs, the game runs, loading failed or the lock is
 * gone. Later tests follow commands that pass the gate: how the reply is chosen, how one command
 * runs another, and what a started job receives. The last ones check that a refused command leaves
 * nothing running and drops what it carried. Jobs are recorded, not executed, so a started job
 * keeps the App busy until the test ends.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/command_fixture.h"
#include "core/command_lookups.h"
#include "core/handle_command.h"
#include "core/job_start.h"

namespace zenvar::testing {
namespace {

// Tests put this text into app.status themselves. A refusal for failed loading or a missing lock
// answers the current status, so finding exactly this text in the reply shows where it came from.
constexpr std::string_view kLoadFailedStatus = "Ayarlar okunamadı: settings.json bozuk.";

// The states are set by hand on the App. GameRunsAndBusy is separate from Busy because the answers
// differ: account commands pass when both flags are set but are refused when a job alone is
// running.
enum class Situation { Idle, Busy, GameRuns, GameRunsAndBusy, LoadFailed, NoLock };

struct GateCase {
  // Becomes part of the GoogleTest test name, so it must be unique within the table and hold only
  // letters, digits and underscores.
  std::string name;
  Situation situation;
  // A function instead of a finished command, because some commands need the random id of a
  // profile or account that the test adds just before calling it.
  std::function<Command(const App&)> command;
  // Nothing: the command is carried out and answers the snapshot.
  std::optional<std::string> refusal;
};

// The at(0) calls throw on empty records, so the test must add a profile and an account before it
// builds the command.
Uuid first_profile(const App& app) { return app.records.profiles.at(0).id; }
Uuid first_account(const App& app) { return app.records.accounts.at(0).id; }

const std::string kBusy(kBusyText);
const std::string kStatus(kLoadFailedStatus);

std::vector<GateCase> gate_cases() {
  auto snapshot = [](const App&) -> Command { return command::Snapshot{}; };
  auto list_profiles = [](const App&) -> Command { return command::ListProfiles{}; };
  auto cancel = [](const App&) -> Command { return command::CancelOperation{}; };
  // False asks for the list already held. The fixture fills app.versions, so this needs no job and
  // passes while busy; with an empty list the same command has to start one and meets the gate.
  auto cached_versions = [](const App&) -> Command { return command::ListVersions{false}; };
  auto create_profile = [](const App&) -> Command { return command::CreateProfile{"Yeni", "1.21.4"}; };
  auto add_local = [](const App&) -> Command { return command::AddLocalAccount{"Steve"}; };
  auto select_account = [](const App& app) -> Command { return command::SelectAccount{first_account(app)}; };
  auto add_microsoft = [](const App&) -> Command {
    return command::AddMicrosoftAccount{Account{Uuid::random_v4(), "Alex", "00112233", AccountKind::Microsoft}};
  };
  auto select_profile = [](const App& app) -> Command { return command::SelectProfile{first_profile(app)}; };
  auto launch = [](const App&) -> Command { return command::LaunchGame{}; };
  // This address passes while busy or while the game runs, whereas the ordinary link below is
  // refused, so the gate must look at the link itself and not just at the command type.
  auto device_login = [](const App&) -> Command { return command::OpenExternal{std::string(kDeviceLoginUrl)}; };
  auto ordinary_link = [](const App&) -> Command { return command::OpenExternal{"https://www.minecraft.net/"}; };
  auto zclient_folder = [](const App&) -> Command { return command::OpenFolder{FolderTarget::Zclient}; };
  auto saves_folder = [](const App&) -> Command { return command::OpenFolder{FolderTarget::Saves}; };
  auto news = [](const App&) -> Command { return command::GetNews{false}; };

  using S = Situation;
  // Read the situation column and not just the name: SelectAccountWhileGameRuns, for one, sets
  // both flags. AddLocalAccount shows the order of the tests: with the game running it answers a
  // snapshot, busy or not; with a job alone it answers kBusy; after a failed load it answers the
  // status. The device login link and the Zclient folder pass the busy test, yet still answer the
  // status when loading failed or the lock is gone.
  return {
      {"SnapshotWhileBusy", S::Busy, snapshot, std::nullopt},
      {"SnapshotWhenLoadFailed", S::LoadFailed, snapshot, std::nullopt},
      {"SnapshotWithoutLock", S::NoLock, snapshot, std::nullopt},
      {"ListProfilesWhileBusy", S::Busy, list_profiles, std::nullopt},
      {"CancelWhileBusy", S::Busy, cancel, std::nullopt},
      {"CancelWhenLoadFailed", S::LoadFailed, cancel, std::nullopt},
      {"CachedVersionsWhileBusy", S::Busy, cached_versions, std::nullopt},
      {"CachedVersionsWhileGameRuns", S::GameRuns, cached_versions, std::nullopt},
      {"CreateProfileIdle", S::Idle, create_profile, std::nullopt},
      {"CreateProfileWhileBusy", S::Busy, create_profile, kBusy},
      {"CreateProfileWhenLoadFailed", S::LoadFailed, create_profile, kStatus},
      {"CreateProfileWithoutLock", S::NoLock, create_profile, kStatus},
      {"AddLocalAccountWhileGameRuns", S::GameRuns, add_local, std::nullopt},
      {"AddLocalAccountWhileGameRunsAndBusy", S::GameRunsAndBusy, add_local, std::nullopt},
      {"AddLocalAccountWhileJobRuns", S::Busy, add_local, kBusy},
      {"AddLocalAccountWhenLoadFailed", S::LoadFailed, add_local, kStatus},
      {"SelectAccountWhileGameRuns", S::GameRunsAndBusy, select_account, std::nullopt},
      {"SelectAccountWhileJobRuns", S::Busy, select_account, kBusy},
      {"AddMicrosoftAccountWhileGameRuns", S::GameRunsAndBusy, add_microsoft, std::nullopt},
      {"SelectProfileWhileGameRuns", S::GameRuns, select_profile, kBusy},
      {"SelectProfileWithoutLock", S::NoLock, select_profile, kStatus},
      {"LaunchWhileGameRuns", S::GameRunsAndBusy, launch, kBusy},
      {"DeviceLoginLinkWhileBusy", S::Busy, device_login, std::nullopt},
      {"DeviceLoginLinkWhileGameRuns", S::GameRunsAndBusy, device_login, std::nullopt},
      {"DeviceLoginLinkWhenLoadFailed", S::LoadFailed, device_login, kStatus},
      {"OrdinaryLinkWhileBusy", S::Busy, ordinary_link, kBusy},
      {"OrdinaryLinkIdle", S::Idle, ordinary_link, std::nullopt},
      {"ZClientFolderWhileBusy", S::Busy, zclient_folder, std::nullopt},
      {"ZClientFolderWithoutLock", S::NoLock, zclient_folder, kStatus},
      {"SavesFolderWhileGameRuns", S::GameRunsAndBusy, saves_folder, kBusy},
      {"NewsWithEmptyListWhenLoadFailed", S::LoadFailed, news, kStatus},
  };
}

class GateTest : public CommandTest, public ::testing::WithParamInterface<GateCase> {};

// Each case gets its own App, puts it into one situation, sends one command and compares the
// outcome with the table row.
TEST_P(GateTest, AnswersOrRefusesByTheGateOrder) {
  const GateCase& gate_case = GetParam();
  // Both records go in before the flags are set and before the command is built, since the table's
  // commands take their ids from position 0.
  add_account("Oyuncu", true);
  add_profile(make_profile("Ana", ProfileKind::Custom, "1.21.4"), true);
  switch (gate_case.situation) {
    case Situation::Idle:
      break;
    case Situation::Busy:
      // No job stands behind this flag, so the neighbours' job list stays empty unless the command
      // itself starts one.
      app.busy = true;
      break;
    case Situation::GameRuns:
      app.running = true;
      break;
    case Situation::GameRunsAndBusy:
      app.running = true;
      app.busy = true;
      break;
    case Situation::LoadFailed:
      app.load_failed = true;
      // The refusal text is read from the status, so it has to be set together with the flag.
      app.status = kLoadFailedStatus;
      break;
    case Situation::NoLock:
      // Only the lock goes; load_failed keeps its value. These rows therefore show that a missing
      // lock is enough to refuse.
      app.instance_lock.reset();
      app.status = kLoadFailedStatus;
      break;
  }
  // Taken after the setup and before the command, so that any difference afterwards is the
  // command's doing.
  const State records_before = app.records;

  CoreResult reply = handle_command(app, gate_case.command(app));

  // A refusal has to be free of side effects: unchanged records, no job, no opened folder and no
  // opened link, besides the right text.
  if (gate_case.refusal) {
    EXPECT_EQ(error_of(reply), *gate_case.refusal);
    EXPECT_EQ(app.records, records_before);
    EXPECT_TRUE(neighbours.jobs.empty());
    EXPECT_TRUE(neighbours.opened_folders.empty());
    EXPECT_TRUE(neighbours.opened_links.empty());
  } else {
    // Passing rows check just that a snapshot came back. The effects of some of these commands are
    // checked in the next test.
    EXPECT_TRUE(reply.has_value()) << error_of(reply);
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, GateTest, ::testing::ValuesIn(gate_cases()),
                         [](const auto& info) { return info.param.name; });

class CommandGateTest : public CommandTest {};

// The table would also accept a command that answered a snapshot and did nothing, so here the
// recorded links, folders and accounts are compared as well.
TEST_F(CommandGateTest, CommandsCarriedOutPastTheBusyTestReallyRun) {
  app.busy = true;
  ASSERT_TRUE(handle_command(app, command::OpenExternal{std::string(kDeviceLoginUrl)}));
  ASSERT_TRUE(handle_command(app, command::OpenFolder{FolderTarget::Zclient}));
  EXPECT_EQ(neighbours.opened_links, std::vector<std::string>{std::string(kDeviceLoginUrl)});
  EXPECT_EQ(neighbours.opened_folders, std::vector<std::filesystem::path>{data / "zclient" / "game"});

  // The busy flag is still set from above, so this is the state with both flags, in which adding
  // an account is allowed.
  app.running = true;
  ASSERT_TRUE(handle_command(app, command::AddLocalAccount{"Steve"}));
  ASSERT_EQ(app.records.accounts.size(), 1u);
  EXPECT_EQ(app.records.accounts[0].name, "Steve");
}

TEST_F(CommandGateTest, ListVersionsWithAnEmptyListLoadsItUnlessTheGateRefuses) {
  // With nothing to answer from, ListVersions{false} has to load the list. That needs a job, so
  // the running game now refuses a command which the table shows passing with a filled list.
  app.versions.clear();
  app.running = true;
  EXPECT_EQ(error_of(handle_command(app, command::ListVersions{false})), kBusyText);

  app.running = false;
  CoreResult reply = handle_command(app, command::ListVersions{false});
  ASSERT_TRUE(reply) << error_of(reply);
  EXPECT_TRUE(reply->state.busy);
  // The call is itself the check: it expects exactly one recorded job, and std::get throws if that
  // job is of another type.
  only_job<job::VersionList>();
}

// Goes through three states in turn: a filled list without refresh, a refresh while a fetch is
// under way, and a refresh with none under way. Each reply carries news, but only the last starts
// a job.
TEST_F(CommandGateTest, NewsAnswersCarryTheListAndStartAtMostOneFetch) {
  // One default article is enough, because the list only has to be non-empty and countable.
  app.news = {NewsArticle{}};
  CoreResult cached = handle_command(app, command::GetNews{false});
  ASSERT_TRUE(cached && cached->news);
  EXPECT_EQ(cached->news->size(), 1u);
  EXPECT_TRUE(neighbours.jobs.empty());

  // Set by hand to stand for a fetch already under way. The refresh request must then answer with
  // the list it has and not start a second job.
  app.news_loading = true;
  CoreResult while_loading = handle_command(app, command::GetNews{true});
  ASSERT_TRUE(while_loading && while_loading->news);
  EXPECT_TRUE(neighbours.jobs.empty());

  app.news_loading = false;
  CoreResult refreshed = handle_command(app, command::GetNews{true});
  ASSERT_TRUE(refreshed && refreshed->news);
  EXPECT_TRUE(app.news_loading);
  only_job<job::News>();

  // Every other reply leaves the interface's news list alone.
  CoreResult snapshot = handle_command(app, command::Snapshot{});
  ASSERT_TRUE(snapshot);
  // An absent list differs from an empty one: absent means the reply says nothing about news,
  // while an empty list would replace what the interface shows.
  EXPECT_FALSE(snapshot->news.has_value());
}

// Adds one profile of each kind. ListProfiles must answer both, in record order, while Snapshot
// answers one, the Custom profile.
TEST_F(CommandGateTest, ProfilesReplyListsQuickProfilesTheSnapshotLeavesOut) {
  add_profile(make_profile("Hızlı", ProfileKind::Quick, "1.21.4"));
  add_profile(make_profile("Özel", ProfileKind::Custom, "1.20.1"));

  CoreResult profiles = handle_command(app, command::ListProfiles{});
  CoreResult snapshot = handle_command(app, command::Snapshot{});

  ASSERT_TRUE(profiles && snapshot);
  EXPECT_EQ(profiles->state.profiles, app.records.profiles);
  ASSERT_EQ(snapshot->state.profiles.size(), 1u);
  EXPECT_EQ(snapshot->state.profiles[0].name, "Özel");
}

TEST_F(CommandGateTest, CancelRaisesTheCurrentFlagEvenWhenLoadingFailed) {
  app.busy = true;
  app.load_failed = true;
  // The handle is copied before the command, so the check is on the flag a running job would be
  // holding. A command that swapped in a new flag and raised that one would fail here.
  CancelFlag flag = app.cancel_flag;
  ASSERT_TRUE(handle_command(app, command::CancelOperation{}));
  EXPECT_TRUE(flag->load());
}

// --- reply rules ---

TEST_F(CommandGateTest, BusyRuleAnswersTheStatusWhenTheActionStartedNoJob) {
  // With a version selected and the App idle, the command gets past the gate and stops at the
  // memory text, which is not a number. No job starts, so the reply is the status that the failed
  // action wrote.
  app.selected_version = official_version("1.21.4");
  app.memory_text = "çok";

  CoreResult reply = handle_command(app, command::CheckJava{});

  EXPECT_EQ(error_of(reply), "Bellek miktarını MB cinsinden sayı olarak girin.");
  EXPECT_EQ(error_of(reply), app.status);
  EXPECT_TRUE(neighbours.jobs.empty());
}

// True asks for a fresh list even though two versions are already held. Since the App is busy
// afterwards, the reply is the snapshot, and it already shows the job's start text.
TEST_F(CommandGateTest, BusyRuleAnswersTheSnapshotWhenTheJobStarted) {
  CoreResult reply = handle_command(app, command::ListVersions{true});

  ASSERT_TRUE(reply) << error_of(reply);
  EXPECT_TRUE(reply->state.busy);
  EXPECT_EQ(reply->state.status, "Sürüm listesi yenileniyor…");
  only_job<job::VersionList>();
}

TEST_F(CommandGateTest, SaveRuleAnswersTheStatusWhenNothingWasSaved) {
  Profile other = add_profile(make_profile("Diğer", ProfileKind::Custom, "1.20.1"));
  Profile quick = add_profile(make_profile("Hızlı", ProfileKind::Quick, "1.21.4"));
  // Comes after the profiles are added and before the records are copied, so the commands below
  // are the first to meet the failing save.
  break_saving();
  const State before = app.records;

  std::vector<Command> commands;
  commands.emplace_back(command::SelectProfile{other.id});
  commands.emplace_back(command::SelectQuick{quick.id});
  for (Command& command : commands) {
    // Reset in each round. Otherwise the failure text left by SelectProfile could satisfy the
    // prefix check for SelectQuick, even if that command wrote no status.
    app.status = "Hazır.";
    CoreResult reply = handle_command(app, std::move(command));
    EXPECT_FALSE(reply.has_value());
    EXPECT_EQ(error_of(reply), app.status);
    EXPECT_TRUE(app.status.starts_with("Kaydedilemedi: ")) << app.status;
    // The selection must be undone when the save fails. Both rounds compare with the same copy, so
    // a leftover from the first would also show in the second.
    EXPECT_EQ(app.records, before);
  }
}

TEST_F(CommandGateTest, SaveRuleAnswersTheSnapshotWhenTheRecordsWereSaved) {
  Profile other = add_profile(make_profile("Diğer", ProfileKind::Custom, "1.20.1"));
  const std::uint64_t revision = app.revision;

  CoreResult reply = handle_command(app, command::SelectProfile{other.id});

  ASSERT_TRUE(reply) << error_of(reply);
  // One command that changes the records moves the revision by exactly one.
  EXPECT_EQ(app.revision, revision + 1);
  EXPECT_EQ(reply->state.selected_profile, other.id);
  // The selected version follows the profile: choosing the 1.20.1 profile also looks up and
  // selects that official version.
  EXPECT_EQ(app.selected_version, official_version("1.20.1"));
}

// --- re-dispatch ---

TEST_F(CommandGateTest, LaunchQuickSelectsTheQuickProfileAndLaunchesIt) {
  // Selects a 1.21.4 profile first. The Quick profile uses 1.20.1, so the version in the job tells
  // which of the two was launched.
  make_launchable();
  Profile quick = add_profile(make_profile("Hızlı", ProfileKind::Quick, "1.20.1"));

  CoreResult reply = handle_command(app, command::LaunchQuick{quick.id});

  ASSERT_TRUE(reply) << error_of(reply);
  EXPECT_EQ(app.records.selected_profile, quick.id);
  job::Launch& launch = only_job<job::Launch>();
  // The job carries its own records, and they must already hold the new selection. Launching
  // before selecting would hand over the old profile.
  EXPECT_EQ(launch.records.selected_profile, quick.id);
  EXPECT_EQ(launch.version, official_version("1.20.1"));
  EXPECT_FALSE(launch.zclient);
}

// The profile's kind is tested before anything is selected, so a wrong id costs the user neither
// the selection nor a launch.
TEST_F(CommandGateTest, LaunchQuickRefusesACustomProfileWithoutSelectingIt) {
  make_launchable();
  const auto selected = app.records.selected_profile;
  Profile custom = add_profile(make_profile("Özel", ProfileKind::Custom, "1.20.1"));

  EXPECT_EQ(error_of(handle_command(app, command::LaunchQuick{custom.id})), "Quick girişi seçin.");
  EXPECT_EQ(app.records.selected_profile, selected);
  EXPECT_TRUE(neighbours.jobs.empty());
}

TEST_F(CommandGateTest, ProfileActionSelectsFirstThenRunsTheOperation) {
  make_launchable();
  Profile other = add_profile(make_profile("Diğer", ProfileKind::Custom, "1.20.1"));

  // Opening the folder starts no job, so the App stays free and the Backup below passes the gate
  // and is the single recorded job.
  ASSERT_TRUE(handle_command(app, command::ProfileAction{other.id, ProfileOperation::Folder}));
  EXPECT_EQ(app.records.selected_profile, other.id);
  EXPECT_EQ(neighbours.opened_folders, std::vector<std::filesystem::path>{data / "instances" / other.id.to_string()});

  ASSERT_TRUE(handle_command(app, command::ProfileAction{other.id, ProfileOperation::Backup}));
  job::SettingsBackup& backup = only_job<job::SettingsBackup>();
  // The backup has to be for the profile named in the command, not for the one make_launchable
  // selected.
  EXPECT_EQ(backup.profile, other);
  EXPECT_FALSE(backup.restore);
}

TEST_F(CommandGateTest, ProfileActionStopsWhenTheSelectionDidNotTake) {
  make_launchable();
  Profile other = add_profile(make_profile("Diğer", ProfileKind::Custom, "1.20.1"));
  // The App could launch its first profile at this point. If the action went on after the failed
  // selection, Play would start the wrong profile, and the empty job list rules that out.
  break_saving();

  CoreResult reply = handle_command(app, command::ProfileAction{other.id, ProfileOperation::Play});

  EXPECT_EQ(error_of(reply), app.status);
  EXPECT_NE(app.records.selected_profile, other.id);
  EXPECT_TRUE(neighbours.jobs.empty());
}

TEST_F(CommandGateTest, JoinServerHandsTheTargetToTheLaunch) {
  make_launchable();

  CoreResult reply = handle_command(app, command::JoinServer{"play.example.net", 25570, false});

  ASSERT_TRUE(reply) << error_of(reply);
  job::Launch& launch = only_job<job::Launch>();
  ASSERT_TRUE(launch.join.has_value());
  EXPECT_EQ(launch.join->host, "play.example.net");
  EXPECT_EQ(launch.join->port, 25570);
  // The target has moved into the job. Left in the App, it would still be there for a launch that
  // is not meant to join a server.
  EXPECT_FALSE(app.server_target.has_value());
}

TEST_F(CommandGateTest, JoinServerWhoseLaunchIsRefusedLeavesNoTarget) {
  add_account("Oyuncu", true);  // no version selected: the nested LaunchGame refuses

  CoreResult reply = handle_command(app, command::JoinServer{"play.example.net", std::nullopt, false});

  EXPECT_EQ(error_of(reply), "Bir sürüm seçin.");
  // The refused launch took no target with it, so JoinServer has to clear the one it set.
  EXPECT_FALSE(app.server_target.has_value());
}

// No profile is added, so this launch works from the client version the neighbour reports and not
// from a selected profile. The bracketed IPv6 host must reach the job unchanged, and install_only
// must be false, since the player wants to play.
TEST_F(CommandGateTest, JoinServerForTheClientModPlaysWithTheTarget) {
  add_account("Oyuncu", true);
  neighbours.zclient_version = "1.21.4";

  ASSERT_TRUE(handle_command(app, command::JoinServer{"[2001:db8::1]", std::nullopt, true}));
  job::Launch& launch = only_job<job::Launch>();
  EXPECT_TRUE(launch.zclient);
  EXPECT_FALSE(launch.install_only);
  ASSERT_TRUE(launch.join.has_value());
  EXPECT_EQ(launch.join->host, "[2001:db8::1]");

  // The launch runs now: a second join meets the gate.
  EXPECT_EQ(error_of(handle_command(app, command::JoinServer{"play.example.net", std::nullopt, true})), kBusyText);
}

// --- job starts ---

struct JobStartCase {
  std::string name;
  // Receives the profile the test has just added, whose id is not known when the table is built.
  std::function<Command(const Profile&)> command;
  std::string start_message;
  // Position of the job type among the variant's alternatives. Reordering the alternatives, or
  // inserting one before these, means changing the numbers in the table.
  std::size_t job_index;
};

std::vector<JobStartCase> job_start_cases() {
  return {
      {"ModJob",
       [](const Profile& p) -> Command {
         // Does nothing and reports success. The job is only recorded, so this test never calls
         // it.
         return command::ModJob{p.id, [](const auto&, const auto&, const auto&, auto) -> Status { return {}; }};
       },
       "Mod işlemi başlatıldı…", 5},
      {"InstallVersion",
       [](const Profile&) -> Command { return command::InstallVersion{Combination{"1.20.1", Loader::Vanilla, {}}}; },
       "Sürüm ortak depoya indiriliyor…", 10},
      {"CreateConfiguredProfile",
       [](const Profile&) -> Command {
         // Keeps the sending end alone; the waiter is destroyed at once. The job must start
         // whether or not someone still waits for the answer.
         return command::CreateConfiguredProfile{"Paket", "1.21.4", Loader::Fabric, "0.16.9",
                                                 make_one_shot<CompletionResult>().first};
       },
       "Profil ve yükleyici hazırlanıyor…", 6},
      {"CopyProfile", [](const Profile& p) -> Command { return command::CopyProfile{p.id, " Kopya "}; },
       "Profil dosyaları kopyalanıyor…", 7},
      {"InstallProfile", [](const Profile& p) -> Command { return command::InstallProfile{p.id}; },
       "Profil indiriliyor ve doğrulanıyor…", 11},
  };
}

class JobStartTest : public CommandTest, public ::testing::WithParamInterface<JobStartCase> {};

TEST_P(JobStartTest, SetsBusyMakesAFreshFlagSaysSoAndHandsOverTheShares) {
  // The profile has a mod loader because ModJob refuses a Vanilla profile. The other cases work
  // with any loader.
  Profile profile = add_profile(make_profile("Fabric", ProfileKind::Custom, "1.21.4", Loader::Fabric, "0.16.9"), true);
  CancelFlag former = app.cancel_flag;
  former->store(true);  // an older job's raised flag must not leak into the new job
  // Drops events queued during setup, so that the loop further down sees only those of this
  // command.
  app.pending_events.clear();

  CoreResult reply = handle_command(app, GetParam().command(profile));

  ASSERT_TRUE(reply) << error_of(reply);
  EXPECT_TRUE(app.busy);
  EXPECT_TRUE(reply->state.busy);
  // The answer names the job, whose texts and end carry the same number, and so does the state,
  // which a screen drawn anew reads: with the version for a version install.
  EXPECT_EQ(reply->job, app.last_job);
  ASSERT_TRUE(reply->state.job.has_value());
  EXPECT_EQ(reply->state.job->number, app.last_job);
  // Decided by the name of the case, so renaming InstallVersion in the table also changes what is
  // expected here. For that case the state must name 1.20.1; for the others it names no version.
  const bool installs_a_version = GetParam().name == "InstallVersion";
  EXPECT_EQ(reply->state.job->installing, installs_a_version ? std::optional<std::string>("1.20.1") : std::nullopt);
  // Two separate rules: the job gets another flag object, and that flag is down. Merely lowering
  // the old flag would also bring an older job's cancellation back to life.
  EXPECT_NE(app.cancel_flag, former);
  EXPECT_FALSE(app.cancel_flag->load());
  EXPECT_EQ(app.status, GetParam().start_message);
  ASSERT_EQ(neighbours.jobs.size(), 1u);
  EXPECT_EQ(neighbours.jobs[0].index(), GetParam().job_index);
  std::visit(
      [&](auto& job) {
        // Job types without these two members skip the checks. One that has both must also have a
        // lock member, or the visit does not compile.
        if constexpr (requires { job.cancel; job.data_dir; }) {
          EXPECT_EQ(job.cancel, app.cancel_flag);
          EXPECT_EQ(job.lock, app.instance_lock);
          EXPECT_EQ(job.data_dir, data.path());
        }
      },
      neighbours.jobs[0]);
  // The start text and everything the job's thread sends carry the number the job began with.
  const std::uint64_t number = app.last_job;
  ASSERT_FALSE(app.pending_events.empty());
  // The numbers are compared with the App's last job, so an event queued before the number was
  // given out would fail here.
  for (const Event& queued : app.pending_events) EXPECT_EQ(job_of(queued), number);
  std::visit(
      [&](auto& job) {
        if constexpr (requires { job.events; }) {
          // Sends from the job's own end and reads at the App's end, to show that the sender is
          // bound to this job's number. A failing ASSERT here leaves the lambda, not the whole
          // test.
          ASSERT_TRUE(job.events.send(event::Status{"Modlar: 1 / 2"}));
          auto received = app.event_receiver.try_receive_with_job();
          ASSERT_TRUE(received.has_value());
          EXPECT_EQ(received->job, number);
        }
      },
      neighbours.jobs[0]);
}

INSTANTIATE_TEST_SUITE_P(Commands, JobStartTest, ::testing::ValuesIn(job_start_cases()),
                         [](const auto& info) { return info.param.name; });

// Only the command that started a job names one: an answer while that job runs names none, so
// the page that asked never takes another job's end for its own.
TEST_F(CommandGateTest, AnAnswerNamesOnlyTheJobItsCommandStarted) {
  Profile profile = add_profile(make_profile("Ana", ProfileKind::Custom, "1.21.4"), true);
  const CoreResult idle = handle_command(app, command::Snapshot{});
  ASSERT_TRUE(idle);
  EXPECT_EQ(idle->job, std::nullopt);
  const CoreResult started = handle_command(app, command::CopyProfile{profile.id, "Kopya"});
  ASSERT_TRUE(started) << error_of(started);
  ASSERT_TRUE(started->job.has_value());
  // Functions that build each command when it is needed, as handle_command takes the command over.
  const std::function<Command()> later[] = {[] { return Command(command::Snapshot{}); },
                                            [] { return Command(command::CancelOperation{}); }};
  for (const auto& command : later) {
    const CoreResult answer = handle_command(app, command());
    ASSERT_TRUE(answer) << error_of(answer);
    // Still busy even after CancelOperation: cancelling raises the flag, and the job stays current
    // until its end is reported.
    EXPECT_TRUE(answer->state.busy);
    EXPECT_EQ(answer->job, std::nullopt);
  }
}

TEST_F(CommandGateTest, AJobTheSystemRefusesLeavesTheCoreFreeAndSaysWhy) {
  Profile profile = add_profile(make_profile("Ana", ProfileKind::Custom, "1.21.4"), true);
  // The neighbour now turns down every start, after the command has passed the gate and its own
  // checks.
  neighbours.refuse_jobs = true;
  app.pending_events.clear();

  CoreResult reply = handle_command(app, command::CopyProfile{profile.id, "Kopya"});

  EXPECT_EQ(error_of(reply), kJobNotStartedText);
  EXPECT_FALSE(app.busy);
  // The job still ends, failed, under the number its start text carried.
  ASSERT_FALSE(app.pending_events.empty());
  // The end must be the last event queued. The pointer leads into pending_events, so the list must
  // not change while it is used.
  const auto* end = std::get_if<event::JobEnded>(&app.pending_events.back());
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->outcome, event::JobOutcome::Failed);
  EXPECT_EQ(end->text, kJobNotStartedText);
  EXPECT_EQ(end->job, app.last_job);
  // The first event belongs to the same number as the end, so whoever saw the job begin also
  // learns that it failed.
  EXPECT_EQ(job_of(app.pending_events.front()), app.last_job);
}

TEST_F(CommandGateTest, ACreationJobTheSystemRefusesAnswersItsWaiter) {
  neighbours.refuse_jobs = true;
  auto [completion, waiter] = make_one_shot<CompletionResult>();

  CoreResult reply = handle_command(
      app, command::CreateConfiguredProfile{"Paket", "1.21.4", Loader::Vanilla, std::nullopt, std::move(completion)});

  EXPECT_EQ(error_of(reply), kJobNotStartedText);
  // The waiter gets a real answer holding the error, because the command had been accepted.
  // Commands refused earlier drop the completion instead, and their waiter receives nothing.
  std::optional<CompletionResult> answer = waiter.wait();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->error(), kJobNotStartedText);
  // The slot has to be empty again, since the answer has been sent and the next creation needs it.
  EXPECT_FALSE(app.completion_reply.has_value());
}

// --- check_official_version ---

TEST(CheckOfficialVersion, ChecksTheIdThenLooksItUp) {
  // A bare App will do, without neighbours or a data folder: the versions list is all the test
  // fills in.
  App app;
  const std::string longest(64, 'a');
  // "a b" is listed on purpose. Its refusal as malformed can then come only from the check of the
  // id's form, which has to run before the lookup.
  app.versions = {official_version("1.21.4"), official_version(longest), official_version("a b")};
  struct Case {
    std::string id;
    // Empty when the id is accepted.
    std::optional<std::string> error;
  };
  const std::string bad(kBadVersionIdText);
  const std::string unlisted(kVersionNotOfficialText);
  // The two error texts separate a malformed id from an unknown one. 64 letters pass and 65 do
  // not; a slash, a space, a line break and the names "." and ".." are malformed. The empty id
  // counts as unlisted, and "1.21.4-rc1_x" is well formed, so hyphens and underscores are allowed.
  const std::vector<Case> cases = {
      {"1.21.4", std::nullopt},
      {longest, std::nullopt},
      {std::string(65, 'a'), bad},
      {"1.21/4", bad},
      {"a b", bad},  // listed, yet malformed
      {"..", bad},
      {".", bad},
      {"1.21.4\n", bad},
      {"", unlisted},
      {"1.21.5", unlisted},
      {"1.21.4-rc1_x", unlisted},
  };
  for (const Case& c : cases) {
    auto result = check_official_version(app, c.id);
    if (c.error) {
      ASSERT_FALSE(result.has_value()) << c.id;
      EXPECT_EQ(result.error().message(), *c.error) << c.id;
    } else {
      ASSERT_TRUE(result.has_value()) << c.id;
      EXPECT_EQ(*result, official_version(c.id));
    }
  }
}

// --- commands refused whole ---

struct ModJobRefusal {
  std::string name;
  // Runs after the profile is added and before the command, so it can make the App busy or mark
  // loading as failed.
  std::function<void(App&)> setup;
  Loader loader;
  // When true, the command carries a fresh random id in place of the added profile's.
  bool unknown_profile;
  std::string answer;
};

class ModJobRefusalTest : public CommandTest, public ::testing::WithParamInterface<ModJobRefusal> {};

TEST_P(ModJobRefusalTest, NeverRunsTheProcedure) {
  const ModJobRefusal& refusal_case = GetParam();
  Profile profile = add_profile(make_profile("P", ProfileKind::Custom, "1.21.4", refusal_case.loader, "x"));
  refusal_case.setup(app);
  auto ran = std::make_shared<bool>(false);
  // Moved into the procedure below, which leaves the weak pointer as the test's only link to it.
  // It expires once the last copy of the procedure is gone, so it shows whether the refusal left
  // one stored somewhere.
  auto dropped = std::make_shared<int>(0);
  std::weak_ptr<int> alive = dropped;

  CoreResult reply = handle_command(
      app, command::ModJob{refusal_case.unknown_profile ? Uuid::random_v4() : profile.id,
                           [ran, held = std::move(dropped)](const auto&, const auto&, const auto&, auto) -> Status {
                             *ran = true;
                             return {};
                           }});

  EXPECT_EQ(error_of(reply), refusal_case.answer);
  EXPECT_FALSE(*ran);
  EXPECT_TRUE(alive.expired()) << "the refused command's procedure is dropped with it";
  EXPECT_TRUE(neighbours.jobs.empty());
}

const std::string kNoMods = "Bu profil mod desteklemiyor; Fabric, Quilt, NeoForge veya Forge profili oluştur.";

// The first three rows fail on the profile and the last two on the gate. Those two use a Fabric
// profile that would be accepted otherwise, so the state of the App is the sole reason for the
// refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModJobRefusalTest,
    ::testing::Values(
        ModJobRefusal{"UnknownProfile", [](App&) {}, Loader::Fabric, true, "Profil bulunamadı."},
        ModJobRefusal{"Vanilla", [](App&) {}, Loader::Vanilla, false, kNoMods},
        ModJobRefusal{"OptiFine", [](App&) {}, Loader::OptiFine, false, kNoMods},
        ModJobRefusal{"WhileBusy", [](App& app) { app.busy = true; }, Loader::Fabric, false, kBusy},
        ModJobRefusal{"WhenLoadFailed",
                      [](App& app) {
                        app.load_failed = true;
                        app.status = kLoadFailedStatus;
                      },
                      Loader::Fabric, false, kStatus}),
    [](const auto& info) { return info.param.name; });

TEST_F(CommandGateTest, AnAcceptedModJobCarriesItsProcedureToTheJob) {
  Profile profile = add_profile(make_profile("Quilt", ProfileKind::Custom, "1.21.4", Loader::Quilt, "0.27.1"));
  std::optional<Profile> seen;

  // The procedure holds a reference to a local variable, which works because the test calls it
  // further down, before the variable goes away.
  ASSERT_TRUE(handle_command(app, command::ModJob{profile.id, [&seen](const auto&, const Profile& p, const auto&,
                                                                       auto) -> Status {
                                                    seen = p;
                                                    return {};
                                                  }}));
  EXPECT_FALSE(seen.has_value()) << "the core only hands the procedure on";
  job::ModJob& job = only_job<job::ModJob>();
  EXPECT_EQ(job.profile, profile);
  // Stands in for the job's thread: calls the procedure with what the job carries and checks that
  // it came through whole and is given the right profile.
  ASSERT_TRUE(job.procedure(job.data_dir, job.profile, job.cancel, StatusReport{}));
  EXPECT_EQ(seen, profile);
}

struct ConfiguredRefusal {
  std::string name;
  std::string profile_name;
  std::string version;
  Loader loader;
  std::optional<std::string> loader_version;
  bool busy;
  std::string answer;
};

class ConfiguredRefusalTest : public CommandTest, public ::testing::WithParamInterface<ConfiguredRefusal> {};

// The request fails before any job exists, so the error goes back in the reply alone. The
// completion is destroyed with the command, and wait then returns an empty optional, not an error
// result.
TEST_P(ConfiguredRefusalTest, DropsTheCompletionUnanswered) {
  const ConfiguredRefusal& c = GetParam();
  app.busy = c.busy;
  auto [completion, waiter] = make_one_shot<CompletionResult>();

  CoreResult reply = handle_command(
      app, command::CreateConfiguredProfile{c.profile_name, c.version, c.loader, c.loader_version, std::move(completion)});

  EXPECT_EQ(error_of(reply), c.answer);
  EXPECT_FALSE(waiter.wait().has_value());
  EXPECT_FALSE(app.completion_reply.has_value());
  EXPECT_TRUE(neighbours.jobs.empty());
}

// Every row but the last is refused for its own content while the App is idle. A name of blanks
// and one of 41 characters give the same text, "1.99" is well formed but not listed, and Vanilla
// may not come with a loader version. The last row would be valid if the App were not busy.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfiguredRefusalTest,
    ::testing::Values(
        ConfiguredRefusal{"BlankName", "   ", "1.21.4", Loader::Fabric, std::nullopt, false, "Metin alanı geçersiz."},
        ConfiguredRefusal{"NameOf41", std::string(41, 'x'), "1.21.4", Loader::Fabric, std::nullopt, false,
                          "Metin alanı geçersiz."},
        ConfiguredRefusal{"UnlistedVersion", "Paket", "1.99", Loader::Fabric, std::nullopt, false,
                          std::string(kVersionNotOfficialText)},
        ConfiguredRefusal{"VanillaWithLoaderVersion", "Paket", "1.21.4", Loader::Vanilla, "0.16.9", false,
                          "Performans paketi ve loader sürümü Fabric gerektirir."},
        ConfiguredRefusal{"BadLoaderVersion", "Paket", "1.21.4", Loader::Quilt, "../x", false,
                          "Fabric sürüm kimliği geçersiz."},
        ConfiguredRefusal{"WhileBusy", "Paket", "1.21.4", Loader::Fabric, std::nullopt, true, kBusy}),
    [](const auto& info) { return info.param.name; });

// The App holds a single completion_reply. If the second request got past the gate and stored its
// own, the first waiter would lose its answer.
TEST_F(CommandGateTest, ASecondCreationWhileTheFirstRunsKeepsTheFirstWaiter) {
  auto [first, first_waiter] = make_one_shot<CompletionResult>();
  ASSERT_TRUE(handle_command(
      app, command::CreateConfiguredProfile{"Bir", "1.21.4", Loader::Fabric, std::nullopt, std::move(first)}));
  auto [second, second_waiter] = make_one_shot<CompletionResult>();

  EXPECT_EQ(error_of(handle_command(app, command::CreateConfiguredProfile{"İki", "1.21.4", Loader::Fabric,
                                                                          std::nullopt, std::move(second)})),
            kBusyText);

  // The refused request's sender is gone, so its waiter learns at once that no answer will come.
  EXPECT_FALSE(second_waiter.wait().has_value());
  ASSERT_TRUE(app.completion_reply.has_value());
  // Does what the end of the job would do, answering through the stored sender. The first waiter
  // receiving it shows that the slot still holds the first request's sender.
  ASSERT_TRUE(std::move(*app.completion_reply).send(CompletionResult{}));
  EXPECT_TRUE(first_waiter.wait().has_value());
}

}  // namespace
}  // namespace zenvar::testing
