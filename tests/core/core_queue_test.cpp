/*
 * Plays both ends of the request queue: a CoreService sends commands and a CoreQueueReceiver takes
 * them out as the core would. Sending gives back a PendingReply, while the received request
 * carries the other end of that reply. A refusal, a lost reply and a closed queue come back as
 * error texts through the same result as an answer, so a caller has one place to look.
 */
#include "core/core_queue.h"

#include <gtest/gtest.h>

#include <thread>

namespace zenvar {
namespace {

TEST(CoreQueue, ThirtyThirdRequestIsRefusedAtOnceAndTheQueuedOnesStayInOrder) {
  auto [service, receiver] = make_core_queue();
  std::vector<PendingReply> pending;
  // The refresh flag alternates as a marker, true for 0 and false for 1, so neighbouring requests
  // that changed places would show. The replies are kept in the vector so that no request counts
  // as abandoned.
  for (int i = 0; i < 32; ++i) pending.push_back(core_request(service, command::GetNews{i % 2 == 0}));
  auto refused = core_request(service, command::Snapshot{});
  // Nothing receives on this single thread, so the wait can return only because the refusal was
  // settled when the request was made.
  EXPECT_EQ(refused.wait(), CoreResult(std::unexpected(std::string("Komut kuyruğu dolu."))));

  for (int i = 0; i < 32; ++i) {
    auto received = receiver.receive_for(std::chrono::milliseconds(0));
    auto* request = std::get_if<CoreRequest>(&received);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(std::get<command::GetNews>(request->command).refresh, i % 2 == 0);
  }
  // Only 32 come out; the refused request never entered the queue.
  EXPECT_TRUE(std::holds_alternative<CoreQueueReceiver::TimedOut>(receiver.receive_for(std::chrono::milliseconds(1))));
}

TEST(CoreQueue, AnswersTravelBackAndAStoppedCoreIsReported) {
  auto [service, receiver] = make_core_queue();
  std::thread core([&receiver] {
    // Counts answers and not passes, so a receive that times out just tries again. The thread ends
    // after two answers, so the test has to send two requests before the join.
    for (int answered = 0; answered < 2;) {
      auto received = receiver.receive_for(std::chrono::milliseconds(30));
      auto* request = std::get_if<CoreRequest>(&received);
      if (!request) continue;
      ++answered;
      if (std::holds_alternative<command::Snapshot>(request->command)) {
        StateReply reply;
        reply.state.status = "hazır";
        (void)std::move(request->reply).send(reply);
      } else {
        (void)std::move(request->reply).send(std::unexpected(std::string("Başka bir işlem veya oyun çalışıyor.")));
      }
    }
  });
  auto reply = core_request_blocking(service, command::Snapshot{});
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->state.status, "hazır");
  EXPECT_EQ(core_request_blocking(service, command::LaunchGame{}).error(), "Başka bir işlem veya oyun çalışıyor.");
  core.join();

  // A request still queued when the core ends is answered with the vanished text; afterwards
  // the queue is closed.
  auto waiting = core_request(service, command::Snapshot{});
  { CoreQueueReceiver gone = std::move(receiver); }
  EXPECT_EQ(waiting.wait().error(), "Çekirdek yanıt vermeden kapandı.");
  EXPECT_EQ(core_request_blocking(service, command::Snapshot{}).error(), "Çekirdek kapalı.");
}

TEST(CoreQueue, AnAbandonedRequestIsStillDeliveredAndTheQueueClosesWithItsLastSender) {
  auto [service, receiver] = make_core_queue();
  { auto abandoned = core_request(service, command::CancelOperation{}); }
  // Dropping the PendingReply does not take the request back, so a cancel still reaches the core.
  // The sender learns that nobody waits from send returning false.
  auto received = receiver.receive_for(std::chrono::milliseconds(0));
  auto* request = std::get_if<CoreRequest>(&received);
  ASSERT_NE(request, nullptr);
  EXPECT_TRUE(std::holds_alternative<command::CancelOperation>(request->command));
  EXPECT_FALSE(std::move(request->reply).send(StateReply{}));

  { CoreService gone = std::move(service); }
  // With the queue empty and its last sender gone, the receive gives Closed and not TimedOut.
  EXPECT_TRUE(std::holds_alternative<CoreQueueReceiver::Closed>(receiver.receive_for(std::chrono::seconds(5))));
}

// A suspended task leaves a wake-up instead of blocking: it runs once the reply is there or lost,
// and is refused when waiting would not block anyway.
TEST(CoreQueue, AWakeUpRunsOnceWhenTheReplyIsSettled) {
  auto [service, receiver] = make_core_queue();
  // Call this only after a request was queued: std::get throws when the receive timed out.
  const auto take = [&receiver] { return std::get<CoreRequest>(receiver.receive_for(std::chrono::milliseconds(0))); };

  int wakes = 0;
  auto answered = core_request(service, command::Snapshot{});
  ASSERT_TRUE(answered.wake_when_settled([&] { ++wakes; }));
  // The wake-up runs inside send, on this same thread, so a plain int can count it and is right as
  // soon as send returns.
  EXPECT_TRUE(std::move(take().reply).send(StateReply{}));
  EXPECT_EQ(wakes, 1);
  EXPECT_TRUE(answered.wait().has_value());

  auto dropped = core_request(service, command::Snapshot{});
  ASSERT_TRUE(dropped.wake_when_settled([&] { ++wakes; }));
  { CoreRequest lost = take(); }
  // Destroying a request unanswered settles the reply too, as lost, and wakes the waiter just as
  // an answer does.
  EXPECT_EQ(wakes, 2);
  EXPECT_EQ(dropped.wait().error(), "Çekirdek yanıt vermeden kapandı.");

  auto early = core_request(service, command::Snapshot{});
  EXPECT_TRUE(std::move(take().reply).send(StateReply{}));
  // The reply is already there, so the wake-up is turned down and is not run later either: the
  // count is still 2 at the end.
  EXPECT_FALSE(early.wake_when_settled([&] { ++wakes; }));

  { CoreQueueReceiver gone = std::move(receiver); }
  auto refused = core_request(service, command::Snapshot{});
  EXPECT_FALSE(refused.wake_when_settled([&] { ++wakes; }));
  EXPECT_EQ(wakes, 2);
}

}  // namespace
}  // namespace zenvar
