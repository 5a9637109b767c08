/*
 * Runs a CoreLoop over a data folder made for the test, in most tests by calling turn with a zero
 * wait on the test's own thread, so that what one turn emits can be counted. Status events go in
 * through the app's event sender and requests through the CoreService; what the loop sends out is
 * kept by a recording emitter in the order it came. Loading the app leaves a snapshot to be sent,
 * which is why a first turn emits one even with no event queued. The queue stays open as long as
 * the service lives, and destroying the service is how a test ends the loop.
 */
#include "core/core_loop.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/fake_neighbours.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

using testing::FakeNeighbours;
using testing::TempDir;
using testing::write_file;

// Keeps what the loop emits as a name and parsed JSON. The lock is needed because one test runs
// the loop on a second thread while the test thread waits here. A payload that is not valid JSON
// makes parse throw, so it cannot pass unnoticed.
class RecordingEmitter final : public EventEmitter {
 public:
  void emit(std::string_view event, std::string payload) override {
    std::lock_guard lock(mutex);
    emitted.emplace_back(std::string(event), nlohmann::json::parse(payload));
    changed.notify_all();
  }
  // The count is checked before sleeping, so records that arrived before the call are not missed.
  // A loop that never wakes gives false after ten seconds instead of hanging the test.
  bool wait_for_count(std::size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), [&] { return emitted.size() >= count; });
  }
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<std::string, nlohmann::json>> emitted;
};

// The emitter holds a mutex and cannot be copied, so the loop can only refer to it; declared
// before the loop, it is also destroyed after it. The service is optional so that a test can drop
// it early and close the queue.
struct LoopFixture {
  explicit LoopFixture(const std::filesystem::path& data) {
    auto [sender, receiver] = make_core_queue();
    service.emplace(std::move(sender));
    loop.emplace(std::move(receiver), emitter, load_app(data, neighbours));
  }
  FakeNeighbours neighbours;
  RecordingEmitter emitter;
  std::optional<CoreService> service;
  std::optional<CoreLoop> loop;
};

// Reads the records without the lock, so call it only while no other thread turns the loop.
// Snapshots carry another name and are passed over.
std::vector<std::uint64_t> sequences(const RecordingEmitter& emitter) {
  std::vector<std::uint64_t> numbers;
  for (const auto& [name, payload] : emitter.emitted) {
    if (name == kCoreEventName) numbers.push_back(payload["sequence"].get<std::uint64_t>());
  }
  return numbers;
}

TEST(CoreLoop, EachBatchIsNumberedOnAndEndsWithOneSnapshot) {
  TempDir data;
  LoopFixture core(data.path());
  const auto& sender = core.loop->app().event_sender;
  // Sent before the turn, so that one turn takes the three together: three events and one snapshot
  // make four records.
  sender.send(event::Status{"Kütüphaneler: 1/3"});
  sender.send(event::Status{"Kütüphaneler: 2/3"});
  sender.send(event::Status{"Kütüphaneler: 3/3"});
  ASSERT_TRUE(core.loop->turn(std::chrono::milliseconds(0)));
  ASSERT_EQ(core.emitter.emitted.size(), 4u);
  EXPECT_EQ(sequences(core.emitter), (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_EQ(core.emitter.emitted[0].second["progress"], (nlohmann::json{{"current", 1}, {"total", 3}}));
  EXPECT_EQ(core.emitter.emitted[0].second["event"],
            (nlohmann::json{{"kind", "status"}, {"result", "Kütüphaneler: 1/3"}}));
  EXPECT_EQ(core.emitter.emitted[3].first, kStateEventName);
  EXPECT_EQ(core.emitter.emitted[3].second["status"], "Kütüphaneler: 3/3");

  // An empty turn emits nothing, not even a snapshot.
  ASSERT_TRUE(core.loop->turn(std::chrono::milliseconds(0)));
  EXPECT_EQ(core.emitter.emitted.size(), 4u);

  // A text without a "1/3" part has no progress. Its record is at index 4, after the first batch
  // at 0 to 3, and its number follows on from 3.
  sender.send(event::Status{"Hazır"});
  ASSERT_TRUE(core.loop->turn(std::chrono::milliseconds(0)));
  EXPECT_EQ(sequences(core.emitter), (std::vector<std::uint64_t>{1, 2, 3, 4}));
  EXPECT_TRUE(core.emitter.emitted[4].second["progress"].is_null());
}

TEST(CoreLoop, ARequestIsAnsweredBeforeTheTickAndAloneEmitsNothing) {
  TempDir data;
  LoopFixture core(data.path());
  core.loop->app().event_sender.send(event::Status{"İş bitti"});
  auto pending = core_request(*core.service, command::Snapshot{});
  ASSERT_TRUE(core.loop->turn(std::chrono::milliseconds(0)));
  auto reply = pending.wait();
  ASSERT_TRUE(reply.has_value());
  // The status was queued before the request, yet the reply still shows the text set at loading.
  EXPECT_EQ(reply->state.status, "Sürüm listesi alınıyor…");  // the tick came after the answer
  EXPECT_EQ(core.emitter.emitted.size(), 2u);

  // This turn has a request but no new event: the reply shows the status applied by the turn
  // before, and the count stays at two.
  auto second = core_request(*core.service, command::Snapshot{});
  ASSERT_TRUE(core.loop->turn(std::chrono::milliseconds(0)));
  EXPECT_EQ(second.wait()->state.status, "İş bitti");
  EXPECT_EQ(core.emitter.emitted.size(), 2u);
}

// The window has the state read at the start without asking for it: the first turn sends it,
// with no event queued, and only once.
TEST(CoreLoop, TheFirstTurnSendsTheStateReadAtTheStart) {
  TempDir data;
  LoopFixture core(data.path());
  ASSERT_TRUE(core.loop->turn(std::chrono::milliseconds(0)));
  ASSERT_EQ(core.emitter.emitted.size(), 1u);
  EXPECT_EQ(core.emitter.emitted[0].first, kStateEventName);
  EXPECT_EQ(core.emitter.emitted[0].second["status"], "Sürüm listesi alınıyor…");
  ASSERT_TRUE(core.loop->turn(std::chrono::milliseconds(0)));
  EXPECT_EQ(core.emitter.emitted.size(), 1u);
}

// The core has no timer: it sleeps until a request or a job's event arrives, and an event wakes
// it at once.
TEST(CoreLoop, AJobsEventWakesTheSleepingCore) {
  TempDir data;
  LoopFixture core(data.path());
  ASSERT_TRUE(core.loop->turn(std::chrono::milliseconds(0)));  // what load_app queued
  const std::size_t before = core.emitter.emitted.size();
  // Copied before the thread starts, so the test thread does not reach into the app while the loop
  // is using it.
  EventSender job = core.loop->app().event_sender;
  std::thread core_thread([&core] {
    while (core.loop->turn()) {
    }
  });
  job.send(event::Status{"Kütüphaneler: 1/3"});
  EXPECT_TRUE(core.emitter.wait_for_count(before + 2));  // the event, then the snapshot
  core.service.reset();  // the queue closes and the loop ends
  // Joining before the service is dropped would wait forever, since turn returns false only once
  // the queue is closed.
  core_thread.join();
}

TEST(CoreLoop, TheBackupNoticeIsTheFirstEventAndAClosedQueueRaisesTheCancelFlag) {
  TempDir data;
  // The main file cannot be parsed while the copy beside it holds a valid default State, so the
  // load has to fall back to the copy.
  write_file(data / "settings.json", "{ bozuk");
  write_file(data / "settings.json.bak", serialize_state(State{}));
  LoopFixture core(data.path());
  ASSERT_TRUE(core.loop->turn(std::chrono::milliseconds(0)));
  ASSERT_EQ(core.emitter.emitted.size(), 2u);
  EXPECT_EQ(core.emitter.emitted[0].second["sequence"], 1);
  EXPECT_EQ(core.emitter.emitted[0].second["event"]["result"],
            "Profil ve hesap kayıtları kurtarma kopyasından okundu. Bozuk asıl dosya korunuyor.");
  EXPECT_EQ(core.emitter.emitted[1].first, kStateEventName);

  // The flag is shared through a pointer, so this handle sees the change the closing turn makes.
  CancelFlag flag = core.loop->app().cancel_flag;
  core.service.reset();
  EXPECT_FALSE(core.loop->turn(std::chrono::milliseconds(0)));
  EXPECT_TRUE(flag->load());
}

}  // namespace
}  // namespace zenvar
