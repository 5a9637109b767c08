/*
 * Checks the chat presence from the shown text down to the socket. A PresenceBoard holds what the
 * launcher is doing and counts changes; PresenceLoop turns that state into an activity and sends
 * it through a PresenceClient, and presence_thread runs the loop until its channel closes. The
 * loop is tested with a hand-moved clock and a recording client, the thread with real time, and
 * the socket client against a small server speaking the framed protocol. The loop's two steps are
 * separate: after_wait sends or disconnects, and connect_if_due opens the next connection.
 */
#include "community/presence_thread.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "records/json/document.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

using namespace std::chrono_literals;

PresenceServer server_shown(std::string address, std::optional<std::string> website = std::nullopt) {
  return {"Kuzey SMP", std::move(address), std::move(website)};
}

TEST(PresenceActivity, MainMenuGameAndServerInEveryLanguage) {
  // The arguments are the state, the language, the launcher's start time and whether the client
  // mod's name is used. The menu counts its time from the launcher's start, a game from its own
  // since value.
  const PresenceActivity menu = build_presence_activity(PresenceMainMenu{}, "pt", 100, false);
  EXPECT_EQ(menu.details, "ZenvarLauncher · Menu principal");
  EXPECT_EQ(menu.start, 100u);
  EXPECT_TRUE(menu.application_icon);
  EXPECT_EQ(build_presence_activity(PresenceMainMenu{}, "fr", 0, false).details, "ZenvarLauncher · Menu principal");
  EXPECT_EQ(build_presence_activity(PresenceInGame{.since = 7}, "tr", 100, false).details, "ZenvarLauncher · Oyunda");
  // The client mod's application shows no pictures in the menu or in game.
  const PresenceActivity zclient = build_presence_activity(PresenceMainMenu{}, "en", 0, true);
  EXPECT_EQ(zclient.details, "ZClient · Main menu");
  EXPECT_FALSE(zclient.application_icon);
  // The key is missing from the payload altogether instead of being present and empty.
  EXPECT_FALSE(activity_payload(zclient).contains("assets"));

  const PresenceActivity on_server = build_presence_activity(
      PresenceInGame{.since = 7, .server = server_shown("play.example.net", "https://www.example.net/")}, "tr", 0, true);
  EXPECT_EQ(on_server.details, "Kuzey SMP üzerinde oynuyor");
  EXPECT_EQ(on_server.state, "play.example.net");
  EXPECT_EQ(on_server.start, 7u);
  EXPECT_EQ(on_server.server_icon, "https://api.mcstatus.io/v2/icon/play.example.net");
  // With a website both buttons lead there, and only the labels differ: a translated one and the
  // address.
  EXPECT_EQ(on_server.buttons, (std::vector<PresenceButton>{{"Web Sitesi", "https://www.example.net/"},
                                                              {"play.example.net", "https://www.example.net/"}}));
  const ::zenvar::json::Value payload = activity_payload(on_server);
  EXPECT_EQ(payload["assets"]["small_text"], "ZClient");
  EXPECT_EQ(payload["assets"]["large_text"], "Kuzey SMP");

  const PresenceActivity no_site = build_presence_activity(PresenceInGame{.server = server_shown("mc.example.org:25570")}, "en", 0, false);
  // Without a website the address button leads to a public status page, and the port stays part of
  // the link.
  EXPECT_EQ(no_site.buttons, (std::vector<PresenceButton>{{"mc.example.org:25570", "https://mcstatus.io/status/java/mc.example.org:25570"}}));
  // The address is the only possible label here, since there is no website. It is too long for a
  // button, so none is made.
  const std::string long_address = std::string(21, 'a') + ".example.org";  // 33 characters
  EXPECT_TRUE(build_presence_activity(PresenceInGame{.server = server_shown(long_address)}, "en", 0, false).buttons.empty());
}

TEST(PresenceBoard, SettersAndLanguage) {
  // The fixed clock makes the start stamp predictable: game_started records 500.
  PresenceBoard board([] { return std::uint64_t{500}; });
  // In the menu there is no game to attach a server to, so the state stays as it was, yet the call
  // still counts as a change.
  board.set_server(server_shown("a.example"));
  EXPECT_EQ(board.snapshot(), PresenceState{PresenceMainMenu{}});
  EXPECT_EQ(board.change_counter(), 1u);
  board.game_started(true);
  board.set_server(server_shown("a.example"));
  EXPECT_EQ(board.snapshot(), PresenceState(PresenceInGame{500, true, server_shown("a.example")}));
  // A new game begins without a server, even when the previous one had one that was never cleared.
  board.game_started(false);
  EXPECT_EQ(board.snapshot(), PresenceState(PresenceInGame{500, false, std::nullopt}));
  board.game_stopped();
  // Each of the five calls so far counted once: two set_server, two game_started and one
  // game_stopped.
  EXPECT_EQ(board.change_counter(), 5u);
  // Unknown, three-letter, empty and upper-case codes are ignored without an error, and the
  // language stays at its initial "en".
  for (const char* ignored : {"xx", "eng", "", "TR"}) board.set_language(ignored);
  EXPECT_EQ(board.language(), "en");
  board.set_language("hi");
  EXPECT_EQ(board.language(), "hi");
  // Changing the language leaves the counter alone, whether the code was accepted or not.
  EXPECT_EQ(board.change_counter(), 5u);
}

TEST(PresenceAppId, FollowsTheClientModAndTheConfiguredId) {
  const std::string configured = "1234567890123456789";
  EXPECT_EQ(presence_app_id(PresenceMainMenu{}, false, configured), configured);
  EXPECT_EQ(presence_app_id(PresenceMainMenu{}, true, configured), kZClientPresenceApplicationId);
  // In a game the flag stored with that game decides and the interface flag is ignored; in the
  // menu it is the other way round.
  EXPECT_EQ(presence_app_id(PresenceInGame{.zclient = false}, true, configured), configured);
  EXPECT_EQ(presence_app_id(PresenceInGame{.zclient = true}, false, configured), kZClientPresenceApplicationId);
  // A blank configured id wins over the client mod's own id, so clearing the setting turns the
  // presence off in either case.
  EXPECT_EQ(presence_app_id(PresenceMainMenu{}, true, "  "), "");
}

// A chat client stand-in that records what the loop does.
struct Recorder {
  std::vector<std::string> calls;
  // Makes connect fail after the attempt has been recorded, so refused attempts can be counted
  // too.
  bool refuse_connect = false;
  // The event name handed back for a sent activity. "ERROR" stands for a refused one.
  std::string reply = "ACTIVITY";
};

// The loop makes its own clients and owns them, so the log lives in the Recorder outside and
// survives a client that was closed and replaced.
class FakeClient final : public PresenceClient {
 public:
  explicit FakeClient(Recorder& recorder) : recorder_(recorder) {}
  Status connect(std::string_view id) override {
    recorder_.calls.push_back("connect " + std::string(id));
    if (recorder_.refuse_connect) return fail("no chat client");
    return {};
  }
  Status send_activity(const std::optional<PresenceActivity>& activity) override {
    recorder_.calls.push_back(activity ? "send " + activity->details : "clear");
    return {};
  }
  Result<std::string> read_reply() override { return recorder_.reply; }
  void close() override { recorder_.calls.push_back("close"); }

 private:
  Recorder& recorder_;
};

struct LoopTest : ::testing::Test {
  PresenceBoard board{[] { return std::uint64_t{1}; }};
  Recorder recorder;
  // Moved by hand in the tests. The loop reads it through a hook that captures the fixture, so a
  // change takes effect at once and no test has to sleep.
  std::chrono::steady_clock::time_point now{};
  bool client_mod_interface = false;

  // Every call gives an independent loop, but all of them share the fixture's board, clock and
  // recorder. A test with two loops sees both in the same log.
  PresenceLoop loop(std::string id) {
    return PresenceLoop(std::move(id), {.board = &board,
                                        .now = [this] { return now; },
                                        .client_mod_interface = [this] { return client_mod_interface; },
                                        .make_client = [this] { return std::make_unique<FakeClient>(recorder); },
                                        .launcher_start = 1});
  }
};

TEST_F(LoopTest, OnlyIdsOf17To20DigitsConnect) {
  // Empty, 16 digits, 21 digits, and the right length of 17 but with a letter at the end.
  for (const char* unusable : {"", "1234567890123456", "123456789012345678901", "1234567890123456a"}) {
    auto presence = loop(unusable);
    presence.connect_if_due();
    EXPECT_FALSE(presence.connected()) << unusable;
  }
  // An unusable id is rejected before a client is asked to connect; not even a failed attempt is
  // recorded.
  EXPECT_TRUE(recorder.calls.empty());
  auto presence = loop("12345678901234567");
  presence.connect_if_due();
  EXPECT_TRUE(presence.connected());
  // Connecting sends the current activity straight away instead of waiting for the first refresh.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"connect 12345678901234567", "send ZenvarLauncher · Main menu"}));
}

TEST_F(LoopTest, SendsOnChangesAndEvery15Seconds) {
  auto presence = loop("12345678901234567");
  presence.connect_if_due();
  recorder.calls.clear();
  // Five seconds after the first send, with no change on the board, nothing is due.
  now += 5s;
  presence.after_wait(std::nullopt);
  EXPECT_TRUE(recorder.calls.empty());
  // The loop goes by the change counter and doesn't compare activities, which is why this call
  // leads to a send.
  board.set_server(server_shown("a.example"));  // in the menu: nothing shown changes, but it is sent again
  presence.after_wait(std::nullopt);
  EXPECT_EQ(recorder.calls.size(), 1u);
  now += 15s;
  presence.after_wait(std::nullopt);
  EXPECT_EQ(recorder.calls.size(), 2u);
  // A refused send drops the connection; the next attempt is 15 s later.
  recorder.reply = "ERROR";
  // The answer is only read after a send, so a change is needed to bring out the refusal.
  board.game_started(false);
  presence.after_wait(std::nullopt);
  EXPECT_FALSE(presence.connected());
  recorder.reply = "ACTIVITY";
  // 14 s after the refusal is still too early; the second added below reaches the 15 s.
  now += 14s;
  presence.connect_if_due();
  EXPECT_FALSE(presence.connected());
  now += 1s;
  presence.connect_if_due();
  EXPECT_TRUE(presence.connected());
}

TEST_F(LoopTest, AChangedIdClearsAndReconnects) {
  auto presence = loop("12345678901234567");
  presence.connect_if_due();
  recorder.calls.clear();
  board.game_started(true);  // the client mod's game
  // An id belongs to its connection and can't be changed on it. after_wait therefore clears the
  // activity under the old id and closes, and leaves the new connection to connect_if_due.
  presence.after_wait(std::nullopt);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"clear", "close"}));
  presence.connect_if_due();
  // Entry 2 follows "clear" and "close". The clock hasn't moved since the first connection, so a
  // changed id doesn't have to wait out the 15 s between attempts.
  EXPECT_EQ(recorder.calls.at(2), "connect " + std::string(kZClientPresenceApplicationId));
  // Emptying the configured id turns the presence off.
  recorder.calls.clear();
  // A string passed here is a newly configured id, while std::nullopt means that none arrived. The
  // empty one ends the presence although the client mod's game is still running.
  presence.after_wait(std::string());
  presence.connect_if_due();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"clear", "close"}));
  EXPECT_FALSE(presence.connected());
}

TEST_F(LoopTest, AMissingChatClientIsRetriedAfter15Seconds) {
  recorder.refuse_connect = true;
  auto presence = loop("12345678901234567");
  presence.connect_if_due();
  // The clock hasn't moved, so this second call must do nothing.
  presence.connect_if_due();
  EXPECT_EQ(recorder.calls.size(), 2u);  // the connect and the close of the half-open connection
  now += 15s;
  presence.connect_if_due();
  EXPECT_EQ(recorder.calls.size(), 4u);
}

TEST_F(LoopTest, SleepsUntilTheNextRefreshOrAttemptAndWithoutAUsableIdUntilTold) {
  // With no usable id there is no moment to wait for: only a message can change anything.
  EXPECT_EQ(loop("").next_due(), std::nullopt);
  recorder.refuse_connect = true;
  auto missing = loop("12345678901234567");
  missing.connect_if_due();
  EXPECT_EQ(missing.next_due(), now + 15s);
  recorder.refuse_connect = false;
  auto connected = loop("12345678901234567");
  connected.connect_if_due();
  EXPECT_EQ(connected.next_due(), now + 15s);
  // The sends are at 0 s and 4 s, so the next refresh moves from 15 s to 19 s.
  now += 4s;
  board.game_started(false);
  connected.after_wait(std::nullopt);
  EXPECT_EQ(connected.next_due(), now + 15s);  // the change was sent: the refresh counts from it
}

// Between its refreshes the thread sleeps; a change on the board wakes it long before the next
// refresh would be due.
TEST(PresenceThread, AChangeOnTheBoardWakesTheSleepingThread) {
  // Shared by the test and the client on the presence thread. The mutex guards the list, and the
  // condition is signalled after each addition.
  struct Sent {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> activities;
    bool wait_for(std::size_t count) {
      std::unique_lock lock(mutex);
      // The limit of 10 s is shorter than the 15 s refresh, so a second activity within it can
      // only come from the wake-up. The result is false when the time runs out first.
      return changed.wait_for(lock, 10s, [&] { return activities.size() >= count; });
    }
  };
  class Client final : public PresenceClient {
   public:
    explicit Client(std::shared_ptr<Sent> sent) : sent_(std::move(sent)) {}
    Status connect(std::string_view) override { return {}; }
    Status send_activity(const std::optional<PresenceActivity>& activity) override {
      std::lock_guard lock(sent_->mutex);
      sent_->activities.push_back(activity ? activity->details : "clear");
      sent_->changed.notify_all();
      return {};
    }
    Result<std::string> read_reply() override { return std::string("ACTIVITY"); }
    void close() override {}

   private:
    std::shared_ptr<Sent> sent_;
  };

  auto sent = std::make_shared<Sent>();
  PresenceBoard board{[] { return std::uint64_t{1}; }};
  auto channel = std::make_shared<TextChannel>();
  // Connects the two halves: a change on the board wakes the channel on which the thread sleeps.
  board.watch([channel] { channel->wake(); });
  // The channel stays open as long as this sender exists, so resetting it is how the test ends the
  // thread.
  auto sender = std::make_unique<TextChannel::Sender>(channel);
  // The hooks hold a plain pointer to the board, so the thread has to be joined before the board
  // goes out of scope.
  std::thread thread(presence_thread, "12345678901234567", channel,
                     PresenceLoop::Hooks{.board = &board,
                                         .now = [] { return std::chrono::steady_clock::now(); },
                                         .client_mod_interface = [] { return false; },
                                         .make_client = [sent] { return std::make_unique<Client>(sent); },
                                         .launcher_start = 1});
  // Waiting for the first activity makes sure the change below meets a thread that has already
  // connected and sent the menu.
  ASSERT_TRUE(sent->wait_for(1));
  board.game_started(false);
  EXPECT_TRUE(sent->wait_for(2));
  sender.reset();  // the channel closes and the thread ends, clearing the activity
  thread.join();
  std::lock_guard lock(sent->mutex);
  EXPECT_EQ(sent->activities.back(), "clear");
  EXPECT_NE(sent->activities.at(1), sent->activities.at(0));
}

// A chat client on a Unix socket that checks the handshake and answers each frame.
class FakeChatSocket {
 public:
  // Binding and listening happen before the thread starts. A client may therefore connect as soon
  // as the constructor returns; the kernel queues it until serve accepts.
  explicit FakeChatSocket(const std::filesystem::path& path) {
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(listener_, 4), 0);
    thread_ = std::thread([this] { serve(); });
  }
  // Joining waits for serve, which ends only when its client has hung up. A client must have
  // connected and closed before this runs, or the destructor blocks.
  ~FakeChatSocket() {
    thread_.join();
    ::close(listener_);
  }
  std::vector<nlohmann::json> frames;  // read after the client is gone

 private:
  // A stream socket may deliver fewer bytes than asked for, so the loop goes on until the count is
  // complete. False means that the other side closed or an error occurred.
  bool read_exact(int fd, char* out, std::size_t count) {
    while (count > 0) {
      const ssize_t got = ::recv(fd, out, count, 0);
      if (got <= 0) return false;
      out += got;
      count -= static_cast<std::size_t>(got);
    }
    return true;
  }
  // A frame is a four-byte opcode, a four-byte body length and the JSON body. The 32-byte READY
  // answer thus gets the length 32 and goes out as 40 bytes. Setting only the first byte gives
  // opcode 1 in little-endian order.
  void answer(int fd, const std::string& body) {
    std::string frame(8, '\0');
    frame[0] = 1;
    const auto size = static_cast<std::uint32_t>(body.size());
    std::memcpy(frame.data() + 4, &size, 4);
    frame += body;
    // With MSG_NOSIGNAL a vanished client shows up as a failed send instead of ending the test
    // process with SIGPIPE.
    EXPECT_EQ(::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
  }
  // Serves a single connection until the client closes it, one answer per frame.
  void serve() {
    const int fd = ::accept(listener_, nullptr, nullptr);
    ASSERT_GE(fd, 0);
    for (;;) {
      char header[8];
      if (!read_exact(fd, header, 8)) break;
      std::uint32_t opcode = 0, size = 0;
      std::memcpy(&opcode, header, 4);
      std::memcpy(&size, header + 4, 4);
      std::string body(size, '\0');
      if (!read_exact(fd, body.data(), size)) break;
      // The frame is stored before its answer goes out, so a client that has read the answer knows
      // its frame was recorded.
      frames.push_back(*::zenvar::json::parse_value(body));
      // Opcode 0 is the handshake and is answered with READY; other frames get the reply to an
      // activity, whose null event means success.
      answer(fd, opcode == 0 ? R"({"cmd":"DISPATCH","evt":"READY"})" : R"({"cmd":"SET_ACTIVITY","evt":null})");
    }
    ::close(fd);
  }
  int listener_ = -1;
  std::thread thread_;
};

TEST(ChatIpcClient, SpeaksTheHandshakeAndActivityFrames) {
  testing::TempDir dir;
  const auto path = dir / "discord-ipc-0";
  {
    FakeChatSocket chat(path);
    {
      // Nothing listens on the first path, so the connection must move on to the second.
      auto client = make_chat_ipc_client([&] { return platform::connect_chat_socket({dir / "discord-ipc-9", path}); });
      ASSERT_TRUE(client->connect("12345678901234567"));
      const PresenceActivity activity = build_presence_activity(PresenceMainMenu{}, "en", 42, false);
      ASSERT_TRUE(client->send_activity(activity));
      // The null event arrives as an empty string. It also shows that connect has already consumed
      // the READY answer, which would otherwise be read here.
      EXPECT_EQ(*client->read_reply(), "");
      ASSERT_TRUE(client->send_activity(std::nullopt));
      EXPECT_TRUE(client->read_reply());
      client->close();
    }
    // The handshake, the activity and the clearing, in that order.
    ASSERT_EQ(chat.frames.size(), 3u);
    EXPECT_EQ(chat.frames[0], nlohmann::json({{"v", 1}, {"client_id", "12345678901234567"}}));
    EXPECT_EQ(chat.frames[1]["cmd"], "SET_ACTIVITY");
    EXPECT_EQ(chat.frames[1]["args"]["pid"], ::getpid());
    EXPECT_EQ(chat.frames[1]["args"]["activity"]["timestamps"]["start"], 42);
    EXPECT_TRUE(chat.frames[2]["args"]["activity"].is_null());
  }
}

TEST(ChatSocket, CandidatesFollowTheRuntimeAndTemporaryFolders) {
  testing::ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/7");
  // Unset, so that the second folder falls back to /tmp.
  testing::ScopedEnv temporary("TMPDIR", std::nullopt);
  const auto candidates = platform::chat_socket_candidates();
  // Two folders with ten numbered sockets each, the runtime folder first.
  ASSERT_EQ(candidates.size(), 20u);
  EXPECT_EQ(candidates.front(), "/run/user/7/discord-ipc-0");
  EXPECT_EQ(candidates[9], "/run/user/7/discord-ipc-9");
  EXPECT_EQ(candidates[10], "/tmp/discord-ipc-0");
}

TEST(ChatSocket, ASocketOfAnotherUserIsNotUsed) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
  testing::TempDir dir;
  // The child gives up root before it binds, so the other user needs write access to the folder.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  const auto path = dir / "discord-ipc-0";
  // The child reports through ready that it is listening, and the parent ends it through stop.
  // Without the first signal the connection could fail just because nobody was listening yet,
  // which would prove nothing about the owner.
  int ready[2];
  int stop[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(stop), 0);
  const pid_t child = ::fork();
  // The group is changed before the user, because giving up root first would take away the right
  // to change the group. The child leaves through _exit, so it doesn't run the test program's exit
  // handlers or flush its buffers a second time.
  if (child == 0) {
    // Only system calls from here on: listen as user "nobody", then wait to be told to end.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 4) != 0) ::_exit(2);
    char byte = 1;
    (void)::write(ready[1], &byte, 1);
    (void)::read(stop[0], &byte, 1);
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  // The socket is open to connections at this point, so its owner is what makes the call fail.
  EXPECT_FALSE(platform::connect_chat_socket({path}));
  (void)::write(stop[1], &byte, 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], stop[0], stop[1]}) ::close(fd);
}

}  // namespace
}  // namespace zenvar
