#include "window/command_bridge.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands/call_bounds.h"
#include "window/window_events.h"

namespace zenvar {
namespace {

constexpr std::string_view kPage = "zenvar://localhost/index.html";

class FakeWindow final : public platform::WebViewWindow {
 public:
  // The page runs each script at once, or, with `page_busy`, when the test says so.
  void run_script(const std::string& script, std::function<void()> done) override {
    scripts.push_back(script);
    if (page_busy) {
      running.push_back(std::move(done));
    } else {
      done();
    }
  }
  void finish_running_script() {
    auto done = std::move(running.front());
    running.pop_front();
    done();
  }
  void reload() override { calls.push_back("reload"); }
  void show_error_dialog(const platform::ErrorDialog&, std::function<void(bool)>) override { calls.push_back("dialog"); }
  void close() override { calls.push_back("close"); }
  bool is_fullscreen() const override { return fullscreen; }
  void minimize() override { calls.push_back("minimize"); }
  void unminimize() override { calls.push_back("unminimize"); }
  void focus() override { calls.push_back("focus"); }
  void set_fullscreen(bool value) override { calls.push_back(value ? "fullscreen on" : "fullscreen off"); }
  void start_dragging() override { calls.push_back("start_dragging"); }
  void toggle_maximize() override { calls.push_back("toggle_maximize"); }

  bool fullscreen = false;
  bool page_busy = false;
  std::vector<std::string> calls;
  std::vector<std::string> scripts;
  std::deque<std::function<void()>> running;
};

struct Answer {
  bool success;
  std::string json;
  friend bool operator==(const Answer&, const Answer&) = default;
};

class RecordingReply final : public platform::MessageReply {
 public:
  void answer(bool success, std::string json) override { answers.push_back({success, std::move(json)}); }
  std::vector<Answer> answers;
};

class CommandBridgeTest : public ::testing::Test {
 protected:
  CommandBridgeTest()
      : bridge_(*resolve_launcher_permissions(), [this](Invocation invocation) { return dispatch(std::move(invocation)); },
                [](std::string_view address) { return address.starts_with("zenvar://localhost/"); }) {
    bridge_.set_window(window_);
  }

  // Sends one call from the page and gives every answer it got.
  std::vector<Answer> send(std::string name, decltype(platform::PageMessage::arguments) arguments = "{}",
                           std::string_view page = kPage) {
    auto reply = std::make_shared<RecordingReply>();
    bridge_.receive({.page_address = std::string(page), .name = std::move(name), .arguments = std::move(arguments)}, reply);
    return reply->answers;
  }

  // The test dispatcher: knows "get_state" and "system_memory", records what it got.
  bool dispatch(Invocation invocation) {
    received_.push_back(std::move(invocation));
    Invocation& call = received_.back();
    if (call.command == "system_memory") {
      call.resolver->succeed(R"({"total_mb":16384,"available_mb":0})");
      return true;
    }
    if (call.command == "get_state") return true;  // answered later, from its task
    if (call.command == "select_account") {        // answers, then wrongly says it does not know it
      call.resolver->fail(R"("Hesap bulunamadı.")");
      return false;
    }
    return false;
  }

  FakeWindow window_;
  CommandBridge bridge_;
  std::deque<Invocation> received_;
};

Answer refused(std::string_view text) { return {false, "\"" + std::string(text) + "\""}; }

TEST_F(CommandBridgeTest, NamesOutsideThePermissionSetNeverReachTheDispatcher) {
  const std::string long_name(10000, 'a');
  for (const std::string& name : {std::string(), std::string("g"), long_name, std::string("set_title"),
                                  std::string("emit"), std::string("Get_state"), std::string("get_state ")}) {
    SCOPED_TRACE(name.substr(0, 20));
    // A refusal names the command by at most its first 100 characters.
    EXPECT_EQ(send(name), std::vector{refused("Command " + name.substr(0, 100) + " not allowed by ACL")});
  }
  EXPECT_TRUE(received_.empty());
  EXPECT_TRUE(window_.calls.empty());
}

// The large arguments of one page's calls count together; a new page (the page loaded again, or
// back after its web process crashed) starts with none held, while the old page's calls, whose
// late answers go nowhere, keep what they hold until they end.
TEST_F(CommandBridgeTest, APagesCallsShareOneAllowanceThatANewPageStartsAfresh) {
  send("get_state");
  send("get_state");
  ASSERT_EQ(received_.size(), 2u);
  std::optional<ArgumentAllowance::Lease> held = received_[0].allowance.take(kMaxArgumentBytes);
  ASSERT_TRUE(held);
  EXPECT_EQ(received_[1].allowance.held(), kMaxArgumentBytes);

  bridge_.page_started();
  send("get_state");
  ASSERT_EQ(received_.size(), 3u);
  EXPECT_EQ(received_[2].allowance.held(), 0u);
  EXPECT_TRUE(received_[2].allowance.take(kMaxArgumentBytes));
  EXPECT_EQ(received_[1].allowance.held(), kMaxArgumentBytes);
}

TEST_F(CommandBridgeTest, CallsFromAnotherPageAreDroppedUnanswered) {
  for (std::string_view page : {"https://example.com/", "http://127.0.0.1:1420/", "about:blank", "", "zenvar://evil/"}) {
    SCOPED_TRACE(page);
    EXPECT_TRUE(send("get_state", "{}", page).empty());
    EXPECT_TRUE(send("close", "{}", page).empty());
  }
  EXPECT_TRUE(received_.empty());
  EXPECT_TRUE(window_.calls.empty());
}

TEST_F(CommandBridgeTest, CommandsGoToTheDispatcherWithTheirArgumentsUnchanged) {
  const std::string nested = std::string(10000, '[') + std::string(10000, ']');
  const std::string large = "{\"name\":\"" + std::string(50 << 20, 'x') + "\"}";
  EXPECT_TRUE(send("get_state", R"({"unused":[1,2]})").empty());  // answered by its task
  EXPECT_TRUE(send("get_state", nested).empty());
  EXPECT_TRUE(send("get_state", large).empty());
  EXPECT_TRUE(send("get_state", std::vector<std::uint8_t>{0, 255}).empty());
  ASSERT_EQ(received_.size(), 4u);
  EXPECT_EQ(std::get<JsonArguments>(received_[0].arguments).text, R"({"unused":[1,2]})");
  EXPECT_EQ(std::get<JsonArguments>(received_[1].arguments).text, nested);
  EXPECT_EQ(std::get<JsonArguments>(received_[2].arguments).text.size(), large.size());
  EXPECT_EQ(std::get<ByteArguments>(received_[3].arguments).bytes, (std::vector<std::uint8_t>{0, 255}));

  // A synchronous answer, and one that comes later from the command's task.
  EXPECT_EQ(send("system_memory"), (std::vector<Answer>{{true, R"({"total_mb":16384,"available_mb":0})"}}));
  auto reply = std::make_shared<RecordingReply>();
  bridge_.receive({.page_address = std::string(kPage), .name = "get_state", .arguments = "{}"}, reply);
  received_.back().resolver->fail(R"("Çekirdek kapalı.")");
  EXPECT_EQ(reply->answers, std::vector{refused("Çekirdek kapalı.")});
}

TEST_F(CommandBridgeTest, ArgumentsTheWindowLeftUnreadAreRefusedInTheDispatchersWords) {
  using Unit = platform::UnreadArguments::Unit;
  struct Case {
    std::string name;
    platform::UnreadArguments unread;
    std::string refusal;
  };
  const Case cases[] = {
      {"get_state", {10485770, Unit::Characters}, overlong_arguments_text("get_state", 10485770)},
      {"get_state", {10485760, Unit::Bytes}, oversized_arguments_text("get_state", 10485760)},
      {"listen", {8388609, Unit::Characters}, overlong_arguments_text("listen", 8388609)},
      // The permission set comes first.
      {"set_title", {8388609, Unit::Bytes}, "Command set_title not allowed by ACL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    EXPECT_EQ(send(c.name, c.unread), std::vector{refused(c.refusal)});
  }
  EXPECT_TRUE(send("get_state", platform::UnreadArguments{}, "https://example.com/").empty());
  EXPECT_TRUE(received_.empty());
  EXPECT_TRUE(window_.calls.empty());
}

TEST_F(CommandBridgeTest, ANameTheDispatcherDoesNotKnowIsNotFound) {
  EXPECT_EQ(send("launch_game"), std::vector{refused("Command launch_game not found")});
  // A dispatcher that answered keeps its answer: the page's call settles once (the reply takes
  // the first answer only, so both arrive here and the first counts).
  EXPECT_EQ(send("select_account").front(), refused("Hesap bulunamadı."));
}

TEST_F(CommandBridgeTest, WindowOperationsCallTheWindow) {
  struct Case {
    std::string name;
    std::string arguments;
    std::string call;
  };
  const Case cases[] = {
      {"minimize", "{}", "minimize"},
      {"unminimize", "{}", "unminimize"},
      {"set_focus", "{}", "focus"},
      {"set_fullscreen", R"({"fullscreen":true})", "fullscreen on"},
      {"set_fullscreen", R"({"fullscreen":false})", "fullscreen off"},
      {"start_dragging", "{}", "start_dragging"},
      {"toggle_maximize", "{}", "toggle_maximize"},
      {"close", "{}", "close"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.arguments);
    window_.calls.clear();
    EXPECT_EQ(send(c.name, c.arguments), (std::vector<Answer>{{true, "null"}}));
    EXPECT_EQ(window_.calls, std::vector{c.call});
  }
  EXPECT_EQ(send("is_fullscreen"), (std::vector<Answer>{{true, "false"}}));
  window_.fullscreen = true;
  EXPECT_EQ(send("is_fullscreen"), (std::vector<Answer>{{true, "true"}}));
  EXPECT_TRUE(received_.empty());
}

TEST_F(CommandBridgeTest, WindowOperationArgumentsAreReadAsCommandArguments) {
  struct Case {
    std::string name;
    decltype(platform::PageMessage::arguments) arguments;
    std::string error;
  };
  const Case cases[] = {
      {"set_fullscreen", "{}",
       "invalid args `fullscreen` for command `set_fullscreen`: command set_fullscreen missing required key fullscreen"},
      {"set_fullscreen", R"({"fullscreen":null})",
       "invalid args `fullscreen` for command `set_fullscreen`: invalid type: null, expected a boolean"},
      {"set_fullscreen", R"({"fullscreen":1})",
       "invalid args `fullscreen` for command `set_fullscreen`: invalid type: integer `1`, expected a boolean"},
      {"set_fullscreen", std::vector<std::uint8_t>{1},
       "invalid args `fullscreen` for command `set_fullscreen`: command set_fullscreen expected a value for key "
       "fullscreen but the IPC call used a bytes payload"},
      {"listen", R"({"event":7})",
       "invalid args `event` for command `listen`: invalid type: integer `7`, expected a string"},
      {"unlisten", R"({"event":"e","id":-1})",
       "invalid args `id` for command `unlisten`: invalid value: integer `-1`, expected u64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(send(c.name, c.arguments), std::vector{refused(c.error)});
  }
  EXPECT_TRUE(window_.calls.empty());
  // Read on the event loop's thread: arguments beyond 64 KiB are refused before anything reads
  // them; up to it they are read.
  const auto padded = [](std::size_t size) {
    return R"({"fullscreen":true,"pad":")" + std::string(size - 28, 'x') + "\"}";
  };
  EXPECT_EQ(send("set_fullscreen", padded(65537)),
            std::vector{refused(oversized_arguments_text("set_fullscreen", 65537, 65536))});
  EXPECT_EQ(send("minimize", std::vector<std::uint8_t>(65537)),
            std::vector{refused(oversized_arguments_text("minimize", 65537, 65536))});
  EXPECT_TRUE(window_.calls.empty());
  EXPECT_EQ(send("set_fullscreen", padded(65536)), (std::vector<Answer>{{true, "null"}}));
  EXPECT_EQ(window_.calls, std::vector<std::string>{"fullscreen on"});
  window_.calls.clear();
  // Deep nesting is refused by the reader, without a crash.
  const auto deep = send("listen", R"({"event":)" + std::string(10000, '[') + std::string(10000, ']') + "}");
  ASSERT_EQ(deep.size(), 1u);
  EXPECT_FALSE(deep.front().success);
}

TEST_F(CommandBridgeTest, EventsReachThePageForTheNamesItListensTo) {
  EXPECT_EQ(send("listen", R"({"event":"zenvarlauncher://state"})"), (std::vector<Answer>{{true, "1"}}));
  EXPECT_EQ(send("listen", R"({"event":"zenvarlauncher://state"})"), (std::vector<Answer>{{true, "2"}}));
  bridge_.deliver("zenvarlauncher://state", R"({"busy":false})");
  bridge_.deliver("zenvarlauncher://catalog", "{}");  // nobody listens
  EXPECT_EQ(window_.scripts,
            std::vector<std::string>{R"(window.__ZENVAR_EVENTS__?.("zenvarlauncher://state",{"busy":false});)"});

  EXPECT_EQ(send("unlisten", R"({"event":"zenvarlauncher://state","id":1})"), (std::vector<Answer>{{true, "null"}}));
  bridge_.deliver("zenvarlauncher://state", "1");
  EXPECT_EQ(window_.scripts.size(), 2u);  // listener 2 still listens
  EXPECT_EQ(send("unlisten", R"({"event":"zenvarlauncher://state","id":2})"), (std::vector<Answer>{{true, "null"}}));
  EXPECT_EQ(send("unlisten", R"({"event":"zenvarlauncher://state","id":2})"), (std::vector<Answer>{{true, "null"}}));
  bridge_.deliver("zenvarlauncher://state", "2");
  EXPECT_EQ(window_.scripts.size(), 2u);

  // A new page starts without the old page's listeners.
  send("listen", R"({"event":"zenvarlauncher://core-event"})");
  bridge_.page_started();
  bridge_.deliver("zenvarlauncher://core-event", "3");
  EXPECT_EQ(window_.scripts.size(), 2u);
}

// A page that is still running one delivery gets the events that came meanwhile together in the
// next, in their order, with only the latest of the state snapshots; nothing waits for a page
// that has gone.
TEST_F(CommandBridgeTest, EventsWaitForThePageAndTheLatestStateReplacesOlderOnes) {
  for (const char* event : {"zenvarlauncher://state", "zenvarlauncher://core-event"}) {
    send("listen", std::string(R"({"event":")") + event + R"("})");
  }
  window_.page_busy = true;
  bridge_.deliver("zenvarlauncher://core-event", "1");
  bridge_.deliver("zenvarlauncher://state", "2");
  bridge_.deliver("zenvarlauncher://core-event", "3");
  bridge_.deliver("zenvarlauncher://state", "4");
  bridge_.deliver("zenvarlauncher://core-event", "5");
  ASSERT_EQ(window_.scripts.size(), 1u);
  window_.finish_running_script();
  ASSERT_EQ(window_.scripts.size(), 2u);
  EXPECT_EQ(window_.scripts[1], R"(window.__ZENVAR_EVENTS__?.("zenvarlauncher://core-event",3);)"
                                R"(window.__ZENVAR_EVENTS__?.("zenvarlauncher://state",4);)"
                                R"(window.__ZENVAR_EVENTS__?.("zenvarlauncher://core-event",5);)");
  window_.finish_running_script();
  bridge_.deliver("zenvarlauncher://state", "6");
  EXPECT_EQ(window_.scripts.size(), 3u);  // an idle page gets an event at once

  // The page ends before its delivery does: the new page starts afresh, with the latest snapshot
  // as it listens, and the old delivery's end changes nothing.
  bridge_.deliver("zenvarlauncher://state", "7");
  bridge_.page_started();
  send("listen", R"({"event":"zenvarlauncher://state"})");
  bridge_.deliver("zenvarlauncher://state", "8");
  ASSERT_EQ(window_.scripts.size(), 4u);
  EXPECT_EQ(window_.scripts[3], R"(window.__ZENVAR_EVENTS__?.("zenvarlauncher://state",7);)");
  window_.finish_running_script();  // the old page's delivery of 6
  bridge_.deliver("zenvarlauncher://state", "9");
  EXPECT_EQ(window_.scripts.size(), 4u);  // 7 is still running in the new page
}

// The core sends its first snapshot as soon as it has read the records, often before the page
// listens: the latest one is kept and reaches a page as it starts listening to the state, a new
// page too. Other events are not kept.
TEST_F(CommandBridgeTest, APageGetsTheLatestSnapshotWhenItStartsListening) {
  bridge_.deliver("zenvarlauncher://state", "1");
  bridge_.deliver("zenvarlauncher://state", "2");
  bridge_.deliver("zenvarlauncher://core-event", "3");
  EXPECT_EQ(send("listen", R"({"event":"zenvarlauncher://core-event"})"), (std::vector<Answer>{{true, "1"}}));
  EXPECT_TRUE(window_.scripts.empty());
  EXPECT_EQ(send("listen", R"({"event":"zenvarlauncher://state"})"), (std::vector<Answer>{{true, "2"}}));
  EXPECT_EQ(window_.scripts, std::vector<std::string>{R"(window.__ZENVAR_EVENTS__?.("zenvarlauncher://state",2);)"});

  bridge_.page_started();
  send("listen", R"({"event":"zenvarlauncher://state"})");
  ASSERT_EQ(window_.scripts.size(), 2u);
  EXPECT_EQ(window_.scripts[1], R"(window.__ZENVAR_EVENTS__?.("zenvarlauncher://state",2);)");
}

TEST(WindowEvents, CarriedToTheEventLoopInOrderAndDroppedBeforeTheWindow) {
  std::deque<std::function<void()>> loop;
  auto events = std::make_shared<WindowEvents>([&loop](std::function<void()> task) { loop.push_back(std::move(task)); });
  FakeWindow window;
  CommandBridge bridge(*resolve_launcher_permissions(), [](Invocation) { return false; },
                       [](std::string_view) { return true; });
  bridge.set_window(window);
  auto reply = std::make_shared<RecordingReply>();
  bridge.receive({.page_address = "zenvar://localhost/", .name = "listen", .arguments = R"({"event":"e"})"}, reply);

  events->emit("e", "0");  // the window is not open yet
  loop.front()();
  loop.pop_front();
  events->attach(bridge);
  events->emit("e", "1");
  events->emit("e", "2");
  EXPECT_TRUE(window.scripts.empty());  // nothing runs off the event loop
  for (auto& task : loop) task();
  EXPECT_EQ(window.scripts, (std::vector<std::string>{R"(window.__ZENVAR_EVENTS__?.("e",1);)",
                                                      R"(window.__ZENVAR_EVENTS__?.("e",2);)"}));
}

}  // namespace
}  // namespace zenvar
