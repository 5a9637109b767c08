#pragma once

// A stand-in for the launcher's core as the bridge reaches it: it keeps an account list, answers
// the bridge's commands the way the core does, records what it was sent, and can hold its
// callers until a test lets them go.

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "zclient/bridge_context.h"

namespace zenvar::testing {

class FakeBridgeCore {
 public:
  BridgeCoreReply handle(BridgeCommand command);

  // Every caller waits inside handle() until release(); wait_for_callers() returns once `count`
  // callers are waiting.
  void hold();
  void wait_for_callers(int count);
  void release();

  std::vector<std::string> sent() const;  // the commands' names, in order
  void set_news(std::vector<NewsArticle> news);
  void refuse_with(std::string text);  // every later command fails with this text
  void list_microsoft_accounts(bool listed);  // false: added accounts never show up
  StateReply reply() const;

 private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  bool holding_ = false;
  int waiting_ = 0;
  StateReply state_;
  std::vector<std::string> sent_;
  std::optional<std::string> refusal_;
  bool list_microsoft_ = true;
};

// Services whose core is the fake and whose other services fail unless a test sets them.
BridgeServices fake_bridge_services(FakeBridgeCore& core);

}  // namespace zenvar::testing
