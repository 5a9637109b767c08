/*
 * Checks what the core does with the events of its jobs when it ticks. The fake neighbours record
 * the jobs they are given instead of running them, so the tests play the job's thread: they hand
 * events to a tick, or send them through the sender a job was started with and then act out a
 * Tick. What follows is read from the status, the records, the fake's lists and the events queued
 * for the interface. Those lists and the queue keep growing until cleared, so loops over cases
 * empty what they compare before the next case.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/action_fixture.h"
#include "core/handle_command.h"
#include "core/job_start.h"
#include "core/one_shot.h"
#include "profiles/profile_folders.h"

namespace zenvar::action_test {
namespace {

// The two texts a received version list can leave in the status: this one when the wanted version
// is listed or none was wanted, the next when the wanted one is not in the list.
constexpr const char* kListReady = "Sürüm listesi ve profil klasörleri hazır. Seçimleriniz korundu.";
constexpr const char* kSelectedMissing =
    "Seçili sürüm listede bulunamadı. Profiliniz korunuyor; başka bir sürüm seçebilir veya yeniden yenileyebilirsiniz.";

class TickTest : public CoreActionTest {
 protected:
  // The addresses of the recorded presence jobs in the order they were started. Other jobs, such
  // as the launch itself, are left out, so a test can compare the whole list after a launch. A
  // presence without an address stays in as an empty string, which is not the same as no presence
  // job.
  std::vector<std::string> presence_jobs() const {
    std::vector<std::string> servers;
    for (const Job& job : neighbours.jobs) {
      if (const auto* presence = std::get_if<job::ServerPresence>(&job)) servers.push_back(presence->address);
    }
    return servers;
  }
  // Keeps the order of the ids, which matters: with nothing selected, the first entry of the list
  // becomes the selection.
  std::vector<ManifestVersion> versions(const std::vector<std::string>& ids) const {
    std::vector<ManifestVersion> list;
    for (const std::string& id : ids) list.push_back(version(id));
    return list;
  }
  // A launch through the action, as the player starts it.
  void launch(std::optional<ServerTarget> target) {
    listed_account("Steve", AccountKind::Local);
    listed_profile("Ana", "1.21.4");
    app.selected_version = version("1.21.4");
    app.server_target = std::move(target);
    act(action::LaunchGame{});
    // A fatal check inside a helper leaves the helper, not the test that called it; the test then
    // goes on with its own checks.
    ASSERT_NE(last_job<job::Launch>(), nullptr);
  }
  // The sender the last job started with, through which its thread reports.
  EventSender last_sender() const {
    // Needs a job to have been started, since the last element of an empty list must not be read.
    // The returned sender belongs to that job, so a test that starts a second job has to fetch the
    // first one's sender before.
    return std::visit(
        [](const auto& job) -> EventSender {
          // Chosen at compile time for each kind of job: a kind without this member would not
          // compile with a plain access. Asking for the sender of such a job throws, which fails
          // the test.
          if constexpr (requires { job.events; }) {
            return job.events;
          } else {
            throw std::logic_error("a job without events");
          }
        },
        neighbours.jobs.back());
  }
  // The status texts and job ends queued, each with the job it names, as the interface gets them.
  struct Told {
    std::string text;
    // Empty for a text that belongs to no job, such as the one after saving the settings; printed
    // as "-".
    std::optional<std::uint64_t> job;
    // Tells a job's end from a status with the same text and number: a failed job queues both, one
    // after the other.
    bool end = false;
    friend bool operator==(const Told&, const Told&) = default;
    // GoogleTest finds this by the argument's type and uses it when a comparison fails, so an
    // entry is shown as "end Disk dolu #3" and not as raw bytes.
    friend void PrintTo(const Told& told, std::ostream* out) {
      *out << (told.end ? "end " : "text ") << told.text << " #" << (told.job ? std::to_string(*told.job) : "-");
    }
  };
  // Keeps the order of the queue and skips the other kinds of events, such as forwarded results. A
  // test can therefore compare the complete sequence of texts and ends, including that nothing
  // more was said.
  std::vector<Told> told() const {
    std::vector<Told> all;
    for (const Event& event : app.pending_events) {
      if (const auto* status = std::get_if<event::Status>(&event)) all.push_back({status->text, status->job});
      if (const auto* end = std::get_if<event::JobEnded>(&event)) all.push_back({end->text, end->job, true});
    }
    return all;
  }
};

// Joining or connecting starts a presence job with the server's address, while leaving starts none
// and clears the presence directly through the neighbours. A join without a name still counts as a
// join: it starts a job with an empty address and clears nothing.
TEST_F(TickTest, ServerNewsMovesThePresenceAndIsNotShown) {
  struct Case {
    const char* name;
    GameNews news;
    std::vector<std::string> presence_jobs;
    // How many direct presence calls the fake recorded. Leaving makes one, and the value it passes
    // is an empty optional.
    std::size_t presence_cleared;
  };
  const std::vector<Case> cases = {
      {"left", {GameNewsKind::ServerLeft, ""}, {}, 1},
      {"joined, no name", {GameNewsKind::ServerJoined, ""}, {""}, 0},
      {"joined", {GameNewsKind::ServerJoined, "mc.example.net:25570"}, {"mc.example.net:25570"}, 0},
      {"connecting", {GameNewsKind::ServerConnecting, "mc.example.net"}, {"mc.example.net"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    neighbours.jobs.clear();
    neighbours.presence_servers.clear();
    // A text that no event here carries, so any write to the status would show.
    app.status = "önceki";
    app.pending_events.clear();
    tick({event::Game{c.news}});
    EXPECT_EQ(app.status, "önceki");
    EXPECT_TRUE(queued_statuses().empty());
    EXPECT_EQ(presence_jobs(), c.presence_jobs);
    EXPECT_EQ(neighbours.presence_servers.size(), c.presence_cleared);
    if (c.presence_cleared) {
      EXPECT_EQ(neighbours.presence_servers.back(), std::nullopt);
    }
  }
}

// The core learns about the game from the launch's news alone: a status text is shown and
// decides nothing, whatever it reads like.
TEST_F(TickTest, StatusTextsThatReadLikeTheGamesNewsAreOnlyShown) {
  // With a server to join, the launch leaves a join pending. That gives a misread text something
  // to change: it could use up the pending join, start a presence or mark the game as running.
  launch(ServerTarget{.address = "mc.example.net", .port = 25570});
  // What the launch itself recorded goes first. Inside the loop these lists are not cleared again,
  // so they have to stay empty over all five texts.
  neighbours.jobs.clear();
  neighbours.presence_servers.clear();
  neighbours.games_started.clear();
  for (const char* text : {"Minecraft çalışıyor · işlem 4242", "Minecraft açıldı. İyi oyunlar!", "game-server-left",
                           "game-server-join:mc.example.net", "game-server-connect:mc.example.net:25570"}) {
    SCOPED_TRACE(text);
    app.pending_events.clear();
    tick({event::Status{text}});
    EXPECT_EQ(app.status, text);
    EXPECT_EQ(queued_statuses().size(), 1u);
    EXPECT_FALSE(app.running);
    EXPECT_FALSE(app.game_ready);
    EXPECT_TRUE(app.join_pending);
    EXPECT_TRUE(neighbours.games_started.empty());
    EXPECT_TRUE(neighbours.presence_servers.empty());
    EXPECT_TRUE(presence_jobs().empty());
  }
}

// The presence for a server to join is started by the news that the game runs, not by the launch
// or by the game's own connect. The address is put together from the target: "mc.example.net" and
// port 25570 give "mc.example.net:25570".
TEST_F(TickTest, JoinLaunchShowsTheServerOnceTheGameRunsAndSwallowsItsConnect) {
  launch(ServerTarget{.address = "mc.example.net", .port = 25570});
  tick({event::Game{{GameNewsKind::Running, ""}}, event::Status{"Minecraft çalışıyor · işlem 4242"}});
  EXPECT_TRUE(app.running);
  EXPECT_TRUE(app.busy);
  EXPECT_EQ(app.status, "Minecraft çalışıyor · işlem 4242");
  // One start, recorded with false for an ordinary launch; the client mod's launch below records
  // true.
  EXPECT_EQ(neighbours.games_started, std::vector<bool>{false});
  EXPECT_EQ(presence_jobs(), std::vector<std::string>{"mc.example.net:25570"});

  // The game now connects to the server already shown, so the count stays at one. The next connect
  // names another server and does add a presence: the swallowing is bound to the address, not to
  // connects in general.
  tick({event::Game{{GameNewsKind::ServerConnecting, "mc.example.net:25570"}}});
  EXPECT_EQ(presence_jobs().size(), 1u);
  tick({event::Game{{GameNewsKind::ServerConnecting, "other.example.net"}}});
  EXPECT_EQ(presence_jobs(), (std::vector<std::string>{"mc.example.net:25570", "other.example.net"}));

  tick({event::Game{{GameNewsKind::Ready, ""}}, event::Status{"Minecraft açıldı. İyi oyunlar!"}});
  EXPECT_TRUE(app.game_ready);
  // An end without an error brings no text of its own, so the last text of the game stays in the
  // status while the flags of the running game are cleared and the stop is passed on once.
  tick({event::Finished{}});
  EXPECT_FALSE(app.busy);
  EXPECT_FALSE(app.running);
  EXPECT_FALSE(app.game_ready);
  EXPECT_EQ(neighbours.games_stopped, 1);
  EXPECT_EQ(app.status, "Minecraft açıldı. İyi oyunlar!");
}

// In a client mod launch the connects to a and b start no presence, and the join of c starts one.
// An ordinary launch without a pending join would show a connect as well, so the kind of launch
// makes the difference.
TEST_F(TickTest, ClientModLaunchIgnoresConnectNews) {
  listed_account("Steve", AccountKind::Local);
  list_versions({"1.21.4"});
  act(action::StartZClient{.install_only = false});
  ASSERT_TRUE(app.zclient_launch);
  tick({event::Game{{GameNewsKind::Running, ""}}, event::Game{{GameNewsKind::ServerConnecting, "a.example.net"}},
        event::Game{{GameNewsKind::ServerConnecting, "b.example.net"}},
        event::Game{{GameNewsKind::ServerJoined, "c.example.net"}}});
  EXPECT_EQ(neighbours.games_started, std::vector<bool>{true});
  EXPECT_EQ(presence_jobs(), std::vector<std::string>{"c.example.net"});
}

TEST_F(TickTest, FinishedWithAnErrorShowsIt) {
  // Set by hand in place of starting a job: the end is applied and frees the core all the same.
  app.busy = true;
  tick({event::Finished{std::unexpected(std::string("Oyun başlatılamadı: java yok"))}});
  EXPECT_EQ(app.status, "Oyun başlatılamadı: java yok");
  EXPECT_FALSE(app.busy);
}

// The profile's version goes before the selected one, and the selected one before the first of the
// list. A wanted version that is gone leaves nothing selected instead of falling back: with a
// profile on 1.8.9 the selection ends empty although 1.21.4 is both listed and was selected
// before.
TEST_F(TickTest, VersionListSelection) {
  struct Case {
    const char* name;
    std::optional<std::string> profile_version;
    std::optional<std::string> selected;
    std::vector<std::string> list;
    std::optional<std::string> selection;
    const char* status;
  };
  const std::vector<Case> cases = {
      {"profile's version listed", "1.20.1", "1.21.4", {"1.21.4", "1.20.1"}, "1.20.1", kListReady},
      {"profile's version gone", "1.8.9", "1.21.4", {"1.21.4"}, std::nullopt, kSelectedMissing},
      {"selected version kept", std::nullopt, "1.20.1", {"1.21.4", "1.20.1"}, "1.20.1", kListReady},
      {"selected version gone", std::nullopt, "1.8.9", {"1.21.4"}, std::nullopt, kSelectedMissing},
      {"nothing selected", std::nullopt, std::nullopt, {"1.21.4", "1.20.1"}, "1.21.4", kListReady},
      {"nothing selected, empty list", std::nullopt, std::nullopt, {}, std::nullopt, kListReady},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the profile of the case before, which would otherwise decide the selection in the
    // cases that have none.
    app.records = State{};
    if (c.profile_version) listed_profile("Ana", *c.profile_version);
    // Compared after the tick: a list that lacks the profile's version may empty the selection,
    // but the profile itself has to stay as it was recorded.
    const State records = app.records;
    app.selected_version = c.selected ? std::optional(version(*c.selected)) : std::nullopt;
    app.busy = true;
    tick({event::Versions{versions(c.list)}});
    EXPECT_FALSE(app.busy);
    EXPECT_EQ(app.versions, versions(c.list));
    EXPECT_EQ(app.selected_version ? std::optional(app.selected_version->id) : std::nullopt, c.selection);
    EXPECT_EQ(app.status, c.status);
    EXPECT_EQ(app.records, records);
  }
}

TEST_F(TickTest, VersionListErrorsAndRefreshes) {
  list_versions({"1.21.4"});
  app.selected_version = version("1.21.4");
  app.busy = true;
  // A failed refresh shows its reason and frees the core, but the list from before stays usable.
  tick({event::Versions{std::unexpected(std::string("Sürüm listesi indirilemedi, önbellek yok: ağ yok"))}});
  EXPECT_FALSE(app.busy);
  EXPECT_EQ(app.status, "Sürüm listesi indirilemedi, önbellek yok: ağ yok");
  EXPECT_EQ(app.versions, versions({"1.21.4"}));

  // The same id with another address. The selection holds its own copy of the entry, so it has to
  // be replaced along with the list, or it would keep the old address.
  ManifestVersion moved = version("1.21.4");
  moved.url = "https://piston-meta.mojang.com/v1/packages/new/1.21.4.json";
  app.busy = true;
  tick({event::VersionsRefreshed{{version("1.21.5"), moved}}});
  EXPECT_EQ(app.selected_version, moved);
  EXPECT_EQ(app.versions, (std::vector<ManifestVersion>{version("1.21.5"), moved}));
  // A list refreshed in the background ends no job, so the core stays busy with whatever it was
  // doing.
  EXPECT_TRUE(app.busy);
}

// The same suggestion is dropped while the game runs and shown once it does not. A dropped one is
// not kept for later: the second tick has to bring it again.
TEST_F(TickTest, StartSuggestionOnlyWhenNothingRuns) {
  const std::string suggestion = "Hazır başlangıç: en son kararlı Minecraft 1.21.4 sürümünü kurabilirsiniz.";
  app.running = true;
  tick({event::SuggestStart{suggestion}});
  EXPECT_NE(app.status, suggestion);
  app.running = false;
  tick({event::SuggestStart{suggestion}});
  EXPECT_EQ(app.status, suggestion);
  // The suggestion reaches the interface as a plain status, not as an event of its own. The size
  // is tested first so that the first element is not read from an empty queue.
  EXPECT_TRUE(app.pending_events.size() == 1 && std::holds_alternative<event::Status>(app.pending_events[0]));
}

// A result is passed on whether it holds a value or an error, as the failed Java check among the
// four shows. The statuses and ends that the core adds itself are filtered out, and the rest must
// match in number and order. The comparison is by kind of event, not by content.
TEST_F(TickTest, JobResultsAreForwardedAsTheyCame) {
  const std::vector<Event> results = {
      event::Versions{versions({"1.21.4"})},
      event::VersionsRefreshed{versions({"1.21.5"})},
      event::JavaChecked{std::unexpected(std::string("hata"))},
      event::News{std::vector<NewsArticle>{}},
  };
  tick(results);
  std::vector<Event> forwarded;
  for (const Event& event : app.pending_events) {
    if (!std::holds_alternative<event::Status>(event) && !std::holds_alternative<event::JobEnded>(event)) {
      forwarded.push_back(event);
    }
  }
  // Must hold before the loop below, which uses one index for both lists.
  ASSERT_EQ(forwarded.size(), results.size());
  for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ(forwarded[i].index(), results[i].index());
}

// While the game runs, the busy flag belongs to the launch, so a sign-in that arrives then is
// saved and selected without clearing it. Once the game is no longer running, the end of a sign-in
// does free the core, here even with a failure.
TEST_F(TickTest, SignInWhileTheGameRunsLeavesTheLaunchBusy) {
  const Account signed_in{.id = Uuid::random_v4(), .name = "Steve", .uuid = std::string(32, 'b'),
                          .kind = AccountKind::Microsoft};
  app.busy = true;
  app.running = true;
  tick({event::AccountResult{signed_in}});
  EXPECT_TRUE(app.busy);
  EXPECT_EQ(app.status, "Microsoft hesabı eklendi.");
  EXPECT_EQ(app.records.accounts, std::vector<Account>{signed_in});
  EXPECT_EQ(app.records.selected_account, signed_in.id);

  app.running = false;
  tick({event::AccountResult{std::unexpected(std::string("Giriş iptal edildi."))}});
  EXPECT_FALSE(app.busy);
  EXPECT_EQ(app.status, "Giriş iptal edildi.");
}

// The same player is recognised by the account's uuid, since the new sign-in has another id and
// here even another name. The old entry goes, the unrelated account stays, and the stored session
// deleted is the one under the old id.
TEST_F(TickTest, NewSignInReplacesTheSamePlayersAccountAfterTheSave) {
  const Account other = listed_account("Alex", AccountKind::Local, false);
  const Account old{.id = Uuid::random_v4(), .name = "Steve", .uuid = std::string(32, 'b'),
                    .kind = AccountKind::Microsoft};
  app.records.accounts.push_back(old);
  const Account renewed{.id = Uuid::random_v4(), .name = "Steve2", .uuid = old.uuid, .kind = AccountKind::Microsoft};
  tick({event::AccountResult{renewed}});
  EXPECT_EQ(app.records.accounts, (std::vector<Account>{other, renewed}));
  EXPECT_EQ(neighbours.deleted_sessions, std::vector<Uuid>{old.id});
  EXPECT_EQ(app.status, "Microsoft hesabı eklendi.");
}

// The reverse of a successful replacement: the list is back to the old account, and the session
// deleted is that of the new one, which no account would refer to any more. Deleting the old
// session before the save would leave the kept account without a session.
TEST_F(TickTest, SignInWhoseSaveFailsKeepsTheOldAccountAndItsSession) {
  const Account old{.id = Uuid::random_v4(), .name = "Steve", .uuid = std::string(32, 'b'),
                    .kind = AccountKind::Microsoft};
  app.records.accounts.push_back(old);
  const Account renewed{.id = Uuid::random_v4(), .name = "Steve", .uuid = old.uuid, .kind = AccountKind::Microsoft};
  break_saving();
  tick({event::AccountResult{renewed}});
  EXPECT_EQ(app.records.accounts, std::vector<Account>{old});
  EXPECT_EQ(neighbours.deleted_sessions, std::vector<Uuid>{renewed.id});
  // The line says what could not be done before why.
  EXPECT_TRUE(app.status.starts_with("Hesap eklenemedi: ")) << app.status;
}

// The session is deleted after the accounts are saved, so a failure there does not undo the new
// account. It is told in the status in place of the usual success text.
TEST_F(TickTest, SignInReportsAnOldSessionThatCouldNotBeDeleted) {
  const Account old{.id = Uuid::random_v4(), .name = "Steve", .uuid = std::string(32, 'b'),
                    .kind = AccountKind::Microsoft};
  app.records.accounts.push_back(old);
  const Account renewed{.id = Uuid::random_v4(), .name = "Steve", .uuid = old.uuid, .kind = AccountKind::Microsoft};
  neighbours.session_delete_failure = "Kimlik deposu kilitli";
  tick({event::AccountResult{renewed}});
  EXPECT_EQ(app.records.accounts, std::vector<Account>{renewed});
  EXPECT_EQ(app.status, "Eski oturum kaldırılamadı: Kimlik deposu kilitli: erişim reddedildi");
}

// A sign-in or a Java runtime that its job got but the core could not keep reaches the interface
// as a failure with the text the status then says, ahead of that status; a kept one as it came.
TEST_F(TickTest, ResultsTheCoreCouldNotKeepAreForwardedAsFailures) {
  const Account old{.id = Uuid::random_v4(), .name = "Steve", .uuid = std::string(32, 'b'),
                    .kind = AccountKind::Microsoft};
  const Account renewed{.id = Uuid::random_v4(), .name = "Steve", .uuid = old.uuid, .kind = AccountKind::Microsoft};
  const JavaStatus runtime = JavaReady{.major = 21, .path = "/data/runtimes/21/bin/java"};
  struct Case {
    const char* name;
    Event event;
    // Runs after the resets at the top of the loop, so what it sets is in force for its own tick.
    // The last case prepares nothing because it relies on the broken saving of the case before it.
    std::function<void()> prepare;
    bool kept;
  };
  // Saving stays broken once broken: those cases come last.
  const std::vector<Case> cases = {
      {"sign-in kept", event::AccountResult{renewed}, [] {}, true},
      {"runtime kept", event::JavaInstalled{runtime}, [] {}, true},
      {"old session left", event::AccountResult{renewed},
       [this] { neighbours.session_delete_failure = "Kimlik deposu kilitli"; }, false},
      {"sign-in not saved", event::AccountResult{renewed}, [this] { break_saving(); }, false},
      {"runtime not saved", event::JavaInstalled{runtime}, [] {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.records.accounts = {old};
    app.pending_events.clear();
    neighbours.session_delete_failure.reset();
    c.prepare();
    tick({c.event});
    ASSERT_FALSE(app.pending_events.empty());
    // The forwarded result is the first event in the queue. This is a reference into the queue, so
    // nothing may be queued while it is in use.
    const Event& told = app.pending_events.front();
    ASSERT_EQ(told.index(), c.event.index());
    const std::optional<std::string> failure = std::visit(
        [](const auto& e) -> std::optional<std::string> {
          // Holds for events whose result can carry an error; for the others there is no failure
          // to read, and the access would not compile.
          if constexpr (requires { e.result.error(); }) {
            if (!e.result) return e.result.error();
          }
          return std::nullopt;
        },
        told);
    const auto* end = std::get_if<event::JobEnded>(&app.pending_events.back());
    ASSERT_NE(end, nullptr);
    if (c.kept) {
      EXPECT_EQ(failure, std::nullopt);
      EXPECT_EQ(end->outcome, event::JobOutcome::Done);
    } else {
      // The result arrived as a success, so its error can only have been written by the core, and
      // it has to read exactly like the status.
      EXPECT_EQ(failure, app.status);
      // The result, then the status, then the job's end, with nothing said twice.
      EXPECT_EQ(app.pending_events.size(), 3u);
      EXPECT_EQ(end->outcome, event::JobOutcome::Failed);
      EXPECT_EQ(end->text, app.status);
    }
  }
}

// Every job that held the core busy ends in one end event, the last of those its result queued,
// naming how it ended; events that end no job end nothing. A launch or a Java check that found no
// Java that runs ends for want of one, never as done.
TEST_F(TickTest, EveryJobEndsInOneEventSayingHowItEnded) {
  // Used both as the reason in the event and as the text expected in the end, which shows that the
  // reason is passed on unchanged.
  const std::string unusable = "Seçilen Java çalıştırılamıyor. Java yolunu kontrol edin veya ZenvarLauncher ile kurun.";
  const JavaStatus missing = JavaMissing{.major = 21, .reason = unusable};
  struct Case {
    const char* name;
    bool launching;
    Event event;
    std::optional<event::JobEnded> end;
  };
  // A cancellation is told from a failure by the text. "Mod indirilemedi: İşlem iptal edildi."
  // counts as cancelled because the cancel text stands as a whole after the separator; in "Dosya
  // adı: Xİşlem iptal edildi." it is part of a longer word, so that job failed. An end without a
  // text of its own takes the current status, here "önceki".
  const std::vector<Case> cases = {
      {"a game that ended", true, event::Finished{}, event::JobEnded{event::JobOutcome::Done, "önceki"}},
      {"a launch that failed", true, event::Finished{std::unexpected(std::string("Kaynak indirilemedi"))},
       event::JobEnded{event::JobOutcome::Failed, "Kaynak indirilemedi"}},
      {"a launch without a Java that runs", true, event::JavaChecked{missing},
       event::JobEnded{event::JobOutcome::NeedsJava, unusable}},
      {"a Java check that found none", false, event::JavaChecked{missing},
       event::JobEnded{event::JobOutcome::NeedsJava, unusable}},
      {"a Java check that failed", false, event::JavaChecked{std::unexpected(std::string("Java sürümü belirlenemedi"))},
       event::JobEnded{event::JobOutcome::Failed, "Java sürümü belirlenemedi"}},
      {"a Java download cancelled", false, event::JavaInstalled{std::unexpected(std::string("Java kurulumu iptal edildi."))},
       event::JobEnded{event::JobOutcome::Cancelled, "Java kurulumu iptal edildi."}},
      {"a refreshed version list", false, event::Versions{versions({"1.21.4"})},
       event::JobEnded{event::JobOutcome::Done, kListReady}},
      {"a version list not had", false, event::Versions{std::unexpected(std::string("Sürüm listesi indirilemedi"))},
       event::JobEnded{event::JobOutcome::Failed, "Sürüm listesi indirilemedi"}},
      {"a sign-in cancelled", false, event::AccountResult{std::unexpected(std::string("Giriş iptal edildi."))},
       event::JobEnded{event::JobOutcome::Cancelled, "Giriş iptal edildi."}},
      {"a mod install cancelled deep inside", false,
       event::Finished{std::unexpected(std::string("Mod indirilemedi: İşlem iptal edildi."))},
       event::JobEnded{event::JobOutcome::Cancelled, "Mod indirilemedi: İşlem iptal edildi."}},
      {"a text that only ends like a cancellation", false,
       event::Finished{std::unexpected(std::string("Dosya adı: Xİşlem iptal edildi."))},
       event::JobEnded{event::JobOutcome::Failed, "Dosya adı: Xİşlem iptal edildi."}},
      {"a version install that failed", false, event::QuickInstalled{std::unexpected(std::string("Disk dolu"))},
       event::JobEnded{event::JobOutcome::Failed, "Disk dolu"}},
      {"a status", false, event::Status{"Kütüphaneler: 1 / 3"}, std::nullopt},
      {"a list refreshed after its job", false, event::VersionsRefreshed{versions({"1.21.5"})}, std::nullopt},
      {"the news", false, event::News{std::vector<NewsArticle>{}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.pending_events.clear();
    app.status = "önceki";
    // Set in the cases without an end too: there the core is busy and still must not report an
    // end.
    app.busy = true;
    app.launching = c.launching;
    tick({c.event});
    std::vector<event::JobEnded> ends;
    for (const Event& queued : app.pending_events) {
      if (const auto* end = std::get_if<event::JobEnded>(&queued)) ends.push_back(*end);
    }
    if (!c.end) {
      EXPECT_TRUE(ends.empty());
      continue;
    }
    // Stops here if the count is wrong, since the checks below read the first and the last
    // element.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<event::JobEnded>(app.pending_events.back()));
    // The outcome and the text are compared but not the number, because no job was started for
    // these events; the tests of the job numbers follow below.
    EXPECT_EQ(ends[0].outcome, c.end->outcome);
    EXPECT_EQ(ends[0].text, c.end->text);
    EXPECT_FALSE(app.launching);
  }
}

// While the game runs, the client mod hands the launcher a signed-in account: a job of its own
// beside the launch, whose text and end name it and leave the launch's line running.
TEST_F(TickTest, OverlappingJobsEachEndWithTheirOwnNumber) {
  launch(std::nullopt);
  // Fetched now, while the launch is still the last job. It goes on reporting under the launch's
  // number after other jobs have begun.
  const EventSender game = last_sender();
  const std::uint64_t launch_job = app.last_job;
  ASSERT_TRUE(game.send(event::Game{{GameNewsKind::Running, ""}}));
  act(action::Tick{});
  // A sign-in of the launcher itself waits for the game.
  EXPECT_EQ(handle_command(app, command::MicrosoftLogin{}).error(), kBusyText);
  // Drops what the launch has said so far, so that the comparison at the end begins with the
  // sign-in.
  app.pending_events.clear();

  const Account handed{.id = Uuid::random_v4(), .name = "Steve", .uuid = std::string(32, 'b'),
                       .kind = AccountKind::Microsoft};
  ASSERT_TRUE(handle_command(app, command::AddMicrosoftAccount{handed}));
  const std::uint64_t sign_in_job = app.last_job;
  ASSERT_NE(sign_in_job, launch_job);
  ASSERT_TRUE(game.send(event::Status{"Minecraft açıldı. İyi oyunlar!"}));
  act(action::Tick{});
  // The sign-in has ended by now, but its end must not free the core: that is left to the launch's
  // own end.
  EXPECT_TRUE(app.busy);
  ASSERT_TRUE(game.send(event::Finished{std::unexpected(std::string("Oyun çöktü"))}));
  act(action::Tick{});

  // The sign-in stands first because it was handed over before the game sent its next text. The
  // failed launch then tells its reason twice, as a status and as its end, both under the launch's
  // number although the sign-in began later.
  EXPECT_EQ(told(), (std::vector<Told>{
                        {"Microsoft hesabı eklendi.", sign_in_job},
                        {"Microsoft hesabı eklendi.", sign_in_job, true},
                        {"Minecraft açıldı. İyi oyunlar!", launch_job},
                        {"Oyun çöktü", launch_job},
                        {"Oyun çöktü", launch_job, true},
                    }));
}

// Each way a job starts: the texts the core says from its start, those its thread sends, the
// result texts the core writes for it and its end all carry the number it began with, while a
// text of no job carries none.
TEST_F(TickTest, EveryJobsTextsCarryItsOwnNumberFromItsStart) {
  listed_account("Steve", AccountKind::Local);
  listed_profile("Ana", "1.21.4");
  list_versions({"1.21.4"});
  app.selected_version = version("1.21.4");
  app.microsoft_client_id_text = "0f8fad5b-d9cb-469f-a165-70867728950e";
  struct Case {
    const char* name;
    CoreAction start;
    // Empty for the settings backup, which says nothing when it starts; its first text is then
    // that of the cancel request.
    std::vector<std::string> start_texts;
    Event result;
    std::string result_text;
  };
  const std::vector<Case> cases = {
      {"a launch", action::LaunchGame{}, {"Oyun hazırlanıyor… İlk indirme biraz zaman alabilir."},
       event::Finished{std::unexpected(std::string("Kaynak indirilemedi"))}, "Kaynak indirilemedi"},
      {"a Java check", action::CheckJava{}, {"Java uyumluluğu kontrol ediliyor…"},
       event::JavaChecked{std::unexpected(std::string("Java sürümü belirlenemedi"))}, "Java sürümü belirlenemedi"},
      {"a Java download", action::InstallJava{}, {"Seçilen sürüm için Java kurulumu hazırlanıyor…"},
       event::JavaInstalled{std::unexpected(std::string("Java kurulumu iptal edildi."))}, "Java kurulumu iptal edildi."},
      {"a sign-in", action::MicrosoftLogin{}, {"Microsoft giriş sayfası açılıyor…"},
       event::AccountResult{std::unexpected(std::string("Giriş iptal edildi."))}, "Giriş iptal edildi."},
      {"a version-list refresh", action::RefreshVersions{}, {"Sürüm listesi yenileniyor…"},
       event::Versions{versions({"1.21.4"})}, kListReady},
      {"a settings backup", action::BackupProfile{}, {}, event::Finished{std::unexpected(std::string("Disk dolu"))},
       "Disk dolu"},
  };
  // Carried through the loop to show that the numbers grow from job to job, so one is not given
  // out again.
  std::uint64_t previous = app.last_job;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.pending_events.clear();
    act(c.start);
    ASSERT_TRUE(app.busy);
    const std::uint64_t number = app.last_job;
    EXPECT_GT(number, previous);
    previous = number;
    // Stands in for the job's thread: what is sent here waits in the channel until the next Tick.
    const EventSender job = last_sender();
    ASSERT_TRUE(job.send(event::Status{"Kütüphaneler: 1 / 3"}));
    // Cancelling speaks at once, while the progress text sent just before is still in the channel.
    // That is why the cancel text comes ahead of "Kütüphaneler: 1 / 3" in the expected list.
    act(action::Cancel{});
    act(action::Tick{});
    ASSERT_TRUE(job.send(c.result));
    act(action::Tick{});
    // After the job: a text of no job.
    act(action::SaveSettings{});

    // Built in the order the core queues them: texts from the start, the cancel text, the job's
    // own text, the result's text and the end with that same text. The saved settings follow
    // without a number, although the job has only just ended.
    std::vector<Told> expected;
    for (const std::string& text : c.start_texts) expected.push_back({text, number});
    expected.push_back({std::string(kCancelRequestedText), number});
    expected.push_back({"Kütüphaneler: 1 / 3", number});
    expected.push_back({c.result_text, number});
    expected.push_back({c.result_text, number, true});
    expected.push_back({"Ayarlar kaydedildi.", std::nullopt});
    EXPECT_EQ(told(), expected);
    EXPECT_FALSE(app.busy);
  }
}

// A job whose thread the system refuses ends at once, failed, under the number its first texts
// carried: its line in the interface does not wait for an end that would never come.
TEST_F(TickTest, AJobWhoseThreadIsRefusedEndsFailedUnderItsNumber) {
  // Makes the fake turn down the job, as a system would that has no thread to give.
  neighbours.refuse_jobs = true;
  act(action::RefreshVersions{});
  const std::uint64_t number = app.last_job;
  // No tick comes before this check: the start text, the failure and the end are all queued within
  // the action itself, since no thread exists that could report later.
  EXPECT_EQ(told(), (std::vector<Told>{
                        {"Sürüm listesi yenileniyor…", number},
                        {std::string(kJobNotStartedText), number},
                        {std::string(kJobNotStartedText), number, true},
                    }));
  EXPECT_FALSE(app.busy);
}

class ProfileInstalledTest : public TickTest {
 protected:
  // Gives a new id with each call, so a test that compares with the result or looks for its folder
  // has to keep the returned profile.
  Profile installed() const {
    return Profile{.id = Uuid::random_v4(), .name = "Fabric", .version = "1.20.1", .loader = Loader::Fabric,
                   .loader_version = "0.16.9"};
  }
  // Searches from the back, so an earlier end left in the queue does not hide the latest one. It
  // returns a copy, which stays valid when later ticks add to the queue.
  std::optional<event::Finished> last_finished() const {
    for (auto it = app.pending_events.rbegin(); it != app.pending_events.rend(); ++it) {
      if (const auto* finished = std::get_if<event::Finished>(&*it)) return *finished;
    }
    return std::nullopt;
  }
};

TEST_F(ProfileInstalledTest, SuccessIsKeptAndReportedToTheWaitingCommand) {
  list_versions({"1.21.4", "1.20.1"});
  // The core gets the replying half and the test keeps the waiting half, in the place of the
  // command that asked for the profile.
  auto [reply, answer] = make_one_shot<CompletionResult>();
  app.completion_reply.emplace(std::move(reply));
  app.busy = true;
  // A Java check from before the profile existed. It has to be gone once the selection moves on to
  // the new profile and its version.
  app.java_status = JavaStatus{JavaReady{.major = 21, .path = "/usr/bin/java"}};
  const Profile profile = installed();
  tick({event::ProfileInstalled{profile}});

  EXPECT_FALSE(app.busy);
  EXPECT_EQ(app.records.profiles, std::vector<Profile>{profile});
  EXPECT_EQ(app.records.selected_profile, profile.id);
  EXPECT_EQ(app.selected_version, version("1.20.1"));
  EXPECT_EQ(app.java_status, std::nullopt);
  EXPECT_EQ(app.status, "Oyun profili oluşturuldu. Seçilen yükleyici ve modlar hazır.");
  ASSERT_TRUE(last_finished());
  EXPECT_TRUE(last_finished()->result.has_value());
  EXPECT_FALSE(app.completion_reply.has_value());
  // Called after the tick, when the answer has already been given, so the test does not hang here.
  // The outer value says whether an answer came, the inner one whether the profile was made.
  const auto result = answer.wait();
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->has_value());
}

TEST_F(ProfileInstalledTest, FailureReachesTheStatusTheInterfaceAndAGoneCaller) {
  {
    // The waiting half is destroyed at the end of this block, so the caller is gone when the
    // result arrives. The failure must still reach the status and the interface, and the reply
    // must still be used up.
    auto [reply, answer] = make_one_shot<CompletionResult>();
    app.completion_reply.emplace(std::move(reply));
  }
  tick({event::ProfileInstalled{std::unexpected(std::string("İşlem iptal edildi."))}});
  EXPECT_EQ(app.status, "İşlem iptal edildi.");
  ASSERT_TRUE(last_finished());
  EXPECT_EQ(last_finished()->result, std::unexpected(std::string("İşlem iptal edildi.")));
  EXPECT_FALSE(app.completion_reply.has_value());

  // Now there is no reply stored at all, as for a profile nobody waits for; the result is reported
  // to the interface all the same.
  tick({event::ProfileInstalled{installed()}});
  ASSERT_TRUE(last_finished());
  EXPECT_TRUE(last_finished()->result.has_value());
}

// A cancel that came in after the job had done its work, but before its result was applied, still
// stops the profile: it is not listed, its folder goes, and the waiting command learns why.
TEST_F(ProfileInstalledTest, ACancelBeforeTheResultIsAppliedRollsTheProfileBack) {
  const Profile profile = installed();
  // Creates the profile's folder, as the job would have done, so that there is something to take
  // back.
  ASSERT_TRUE(write_profile_marker(app.data_dir, profile));
  const auto folder = app.data_dir / "instances" / profile.id.to_string();
  auto [reply, answer] = make_one_shot<CompletionResult>();
  app.completion_reply.emplace(std::move(reply));
  app.busy = true;
  // Comes before the tick on purpose: the result that follows is a success, and the request
  // already made is what turns it into a cancellation.
  act(action::Cancel{});
  tick({event::ProfileInstalled{profile}});

  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_TRUE(app.records.profiles.empty());
  // Nothing was saved at all, as opposed to saved and then undone.
  EXPECT_EQ(app.revision, 0u);
  EXPECT_EQ(app.status, "İşlem iptal edildi.");
  ASSERT_TRUE(last_finished());
  EXPECT_EQ(last_finished()->result, std::unexpected(std::string("İşlem iptal edildi.")));
  EXPECT_EQ(answer.wait(), CompletionResult(std::unexpected(std::string("İşlem iptal edildi."))));
}

TEST_F(ProfileInstalledTest, FailedSaveRemovesTheNewFolderAndAnswersWithTheReason) {
  const Profile profile = installed();
  // Makes the core refuse to save because the settings file could not be read, a different cause
  // than a data folder that cannot be written.
  app.load_failed = true;
  ASSERT_TRUE(write_profile_marker(app.data_dir, profile));
  const auto folder = app.data_dir / "instances" / profile.id.to_string();
  // Without this check, the missing folder below could also mean that it had not been created in
  // the first place.
  ASSERT_TRUE(std::filesystem::exists(folder));
  auto [reply, answer] = make_one_shot<CompletionResult>();
  app.completion_reply.emplace(std::move(reply));
  tick({event::ProfileInstalled{profile}});

  const std::string refused = "Ayar dosyası bozuk olduğu için değişiklik kaydedilmedi. Mevcut dosyayı kontrol edin.";
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_TRUE(app.records.profiles.empty());
  EXPECT_EQ(app.status, refused);
  const auto result = answer.wait();
  ASSERT_TRUE(result.has_value());
  // The waiting command gets the same text as the status, so the caller learns why although the
  // job itself had succeeded.
  EXPECT_EQ(*result, std::unexpected(refused));
}

// Installing a version whose quick profile is already listed adds no second entry, yet the records
// are saved once, which moves the revision from 0 to 1. The second install brings a profile that
// is not listed and appends it.
TEST_F(TickTest, QuickInstallOfAListedProfileSavesTheUnchangedRecords) {
  const Profile quick{.kind = ProfileKind::Quick, .id = Uuid::random_v4(), .name = "Minecraft 1.21.4 · Vanilla",
                      .version = "1.21.4"};
  app.records.profiles.push_back(quick);
  app.busy = true;
  // A cancel that comes too late: unlike a new custom profile, the finished install is kept and
  // reported as done.
  app.cancel_flag->store(true);
  tick({event::QuickInstalled{quick}});
  EXPECT_FALSE(app.busy);
  EXPECT_EQ(app.records.profiles, std::vector<Profile>{quick});
  EXPECT_EQ(app.revision, 1u);
  EXPECT_EQ(app.status, "Sürüm ortak depoya kuruldu.");

  const Profile other{.kind = ProfileKind::Quick, .id = Uuid::random_v4(), .name = "Minecraft 1.20.1 · Vanilla",
                      .version = "1.20.1"};
  tick({event::QuickInstalled{other}});
  EXPECT_EQ(app.records.profiles, (std::vector<Profile>{quick, other}));
}

// The text of a cancel request lasts only as long as the job it was meant for: a job that ends
// without a text of its own does not leave it behind, one that ends with a text replaces it.
TEST_F(TickTest, TheCancelTextEndsWithItsJob) {
  struct Case {
    const char* name;
    Event end;
    std::string status;
  };
  const std::vector<Case> cases = {
      {"finished without a text", event::Finished{}, ""},
      {"finished with the job's error", event::Finished{std::unexpected(std::string("İşlem iptal edildi."))},
       "İşlem iptal edildi."},
      {"a status text before the end", event::Status{"Modlar: 5 / 9"}, "Modlar: 5 / 9"},
      // Only the request's own text goes: the job's last word stays, whatever it reads like.
      {"the job's text reading like the request", event::Status{std::string(kCancelRequestedText)},
       std::string(kCancelRequestedText)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.busy = true;
    // The request made in the case before set the old flag; a new one lets this case begin as a
    // job that has not been cancelled.
    app.cancel_flag = make_cancel_flag();
    act(action::Cancel{});
    ASSERT_EQ(app.status, "İptal isteniyor; devam eden indirme tamamlanınca duracak.");
    tick({c.end});
    // A status ends no job, so these cases still need an end. It carries no text, which shows that
    // the job's last word survives it. In the last case that word equals the cancel text, so
    // comparing texts would not be enough: the core has to know who said it.
    if (std::holds_alternative<event::Status>(c.end)) tick({event::Finished{}});
    EXPECT_FALSE(app.busy);
    EXPECT_EQ(app.status, c.status);
  }
}

TEST_F(TickTest, NewsErrorsKeepTheLastGoodList) {
  const std::vector<NewsArticle> articles = {
      NewsArticle{.title = "Güncelleme", .date = "2025-01-01", .url = "https://www.minecraft.net/a"}};
  app.news_loading = true;
  tick({event::News{articles}});
  EXPECT_FALSE(app.news_loading);
  EXPECT_FALSE(app.news_error);
  // Twice, so that the second failure meets an error already set and still leaves the first list
  // in place.
  for (int i = 0; i < 2; ++i) {
    app.news_loading = true;
    tick({event::News{std::unexpected(std::string("Haberler alınamadı"))}});
    EXPECT_FALSE(app.news_loading);
    EXPECT_TRUE(app.news_error);
    EXPECT_EQ(app.news, articles);
  }
  // A news failure shows in its own flag and queues no status, so it cannot push aside the text of
  // a running job.
  EXPECT_TRUE(queued_statuses().empty());
}

}  // namespace
}  // namespace zenvar::action_test
