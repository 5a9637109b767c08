#include "game/game_output.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::read_file_text;
using testing::TempDir;
using testing::write_file;

constexpr const char* kReady = "Minecraft açıldı. İyi oyunlar!";

// Collects the status texts and the news a follower reports, from whichever thread.
class Reports {
 public:
  GameStatusSink sink(std::shared_ptr<std::atomic<bool>> ready = std::make_shared<std::atomic<bool>>(false)) {
    return {[this](const std::string& text) {
              const std::lock_guard lock(mutex_);
              texts_.push_back(text);
            },
            std::move(ready),
            [this](const GameNews& news) {
              const std::lock_guard lock(mutex_);
              news_.push_back(news);
            }};
  }
  std::vector<std::string> texts() {
    const std::lock_guard lock(mutex_);
    return texts_;
  }
  std::vector<GameNews> news() {
    const std::lock_guard lock(mutex_);
    return news_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> texts_;
  std::vector<GameNews> news_;
};

GameNews joined(std::string server) { return {GameNewsKind::ServerJoined, std::move(server)}; }
GameNews connecting(std::string server) { return {GameNewsKind::ServerConnecting, std::move(server)}; }
const GameNews kLeft{GameNewsKind::ServerLeft, ""};

// A pipe whose read end goes to a follower thread; the test writes into the other end and
// closes it to end the stream.
class FollowedPipe {
 public:
  FollowedPipe(std::shared_ptr<GameLog> log, std::string token, std::optional<GameStatusSink> status) {
    int ends[2];
    if (::pipe(ends) != 0) throw std::runtime_error("pipe");
    write_end_ = ends[1];
    follower_ = std::thread(pipe_game_output, ends[0], std::move(log), std::move(token), std::move(status));
  }
  ~FollowedPipe() { finish(); }

  void write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = ::write(write_end_, bytes.data(), bytes.size());
      if (written <= 0) throw std::runtime_error("write");
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }
  // Ends the stream and waits until the follower has taken every line.
  void finish() {
    if (write_end_ >= 0) ::close(write_end_);
    write_end_ = -1;
    if (follower_.joinable()) follower_.join();
  }

 private:
  int write_end_ = -1;
  std::thread follower_;
};

std::shared_ptr<GameLog> open_log(const fs::path& path) {
  auto log = GameLog::create(path);
  if (!log) throw std::runtime_error(log.error().text());
  return *log;
}

TEST(ParseGameLogLine, TurnsMarkersIntoNews) {
  struct Case {
    const char* line;
    std::optional<GameNews> news;
  };
  const Case cases[] = {
      {"[Render thread/INFO]: ZCLIENT_SERVER_JOIN   Hypixel Network  ", joined("Hypixel Network")},
      {"ZCLIENT_SERVER_JOIN ", joined("")},
      {"ZCLIENT_SERVER_JOIN a ZCLIENT_SERVER_JOIN b", joined("a ZCLIENT_SERVER_JOIN b")},
      {"ZCLIENT_SERVER_JOIN", std::nullopt},
      {"ZCLIENT_SERVER_LEFT", kLeft},
      {"ZCLIENT_SERVER_JOIN Lobby ZCLIENT_SERVER_LEFT", kLeft},
      {"[Server thread/INFO]: Starting integrated minecraft server version 1.20.1", kLeft},
      {"[CHAT] ZCLIENT_SERVER_LEFT", std::nullopt},
      {"[CHAT] <Steve> Connecting to evil.example, 1", std::nullopt},
      {"ZCLIENT_READY", std::nullopt},
      {"[Render thread/INFO]: Connecting to mc.example.org, 25565", connecting("mc.example.org:25565")},
      {"Connecting to   mc.example.org, 25565  ", connecting("mc.example.org:25565")},
      {"Connecting to a, b, 80", connecting("a, b:80")},
      {"Connecting to h, +443", connecting("h:+443")},
      {"Connecting to h, 0", connecting("h:0")},
      {"Connecting to h, 65535", connecting("h:65535")},
      {"Connecting to h, 70000", std::nullopt},
      {"Connecting to h, 65536", std::nullopt},
      {"Connecting to h,25565", std::nullopt},
      {"Connecting to h", std::nullopt},
      {"Connecting to h, -1", std::nullopt},
      {"Connecting to h, ++1", std::nullopt},
      {"Connecting to h, +", std::nullopt},
      {"Connecting to h, 25 565", std::nullopt},
      {"Loading 42 resource packs", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_game_log_line(c.line), c.news) << c.line;
  }
}

TEST(RedactToken, ReplacesEveryOccurrence) {
  EXPECT_EQ(redact_token("a tok b tok", "tok"), "a [OTURUM GİZLENDİ] b [OTURUM GİZLENDİ]");
  EXPECT_EQ(redact_token("tokentok", "tok"), "[OTURUM GİZLENDİ]en[OTURUM GİZLENDİ]");
  EXPECT_EQ(redact_token("aaa", "aa"), "[OTURUM GİZLENDİ]a");
  EXPECT_EQ(redact_token("nothing here", "tok"), "nothing here");
  EXPECT_EQ(redact_token("kept", ""), "kept");
}

TEST(PipeGameOutput, StandardOutputReportsMarkersAndLogsRedactedLines) {
  TempDir dir;
  const fs::path log_path = dir / "zenvarlauncher-game.log";
  Reports reports;
  auto ready = std::make_shared<std::atomic<bool>>(false);
  {
    FollowedPipe out(open_log(log_path), "tok-123", reports.sink(ready));
    out.write("[main/INFO]: Setting user: Steve\n");
    out.write("[CHAT] hello ZCLIENT_READY\n");
    out.write("ZCLIENT_READY again\r\n");
    out.write("--accessToken tok-123 and tok-123 again\n");
    out.write("ZCLIENT_SERVER_JOIN tok-123\n");
    out.write("bad \xff\xfe bytes\n");
    out.write("Connecting to mc.example.org, 25565\r\n");
    // A line split over several writes, longer than the read buffer.
    out.write(std::string(5000, 'x'));
    out.write(std::string(5000, 'y') + "\n\n");
    out.write("last line\r");
  }
  EXPECT_TRUE(ready->load());
  // The servers named come from the game's lines too, and hide the token as the log does.
  EXPECT_EQ(reports.texts(), std::vector<std::string>{kReady});
  EXPECT_EQ(reports.news(), (std::vector<GameNews>{{GameNewsKind::Ready, ""},
                                                   joined("[OTURUM GİZLENDİ]"),
                                                   connecting("mc.example.org:25565")}));
  const std::string expected_log = "[main/INFO]: Setting user: Steve\n"
                                   "[CHAT] hello ZCLIENT_READY\n"
                                   "ZCLIENT_READY again\n"
                                   "--accessToken [OTURUM GİZLENDİ] and [OTURUM GİZLENDİ] again\n"
                                   "ZCLIENT_SERVER_JOIN [OTURUM GİZLENDİ]\n"
                                   "bad \uFFFD\uFFFD bytes\n"
                                   "Connecting to mc.example.org, 25565\n" +
                                   std::string(5000, 'x') + std::string(5000, 'y') + "\n\nlast line\r\n";
  EXPECT_EQ(read_file_text(log_path), expected_log);
}

// Over-long lines go on in pieces of at most 64 KiB, whether their line feed comes or not; a
// piece never splits a character or the token.
TEST(PipeGameOutput, AnOverLongLineIsCutIntoPiecesThatKeepTokensAndCharactersWhole) {
  constexpr std::size_t kPiece = 64 * 1024;
  const std::string a(kPiece, 'a');
  struct Case {
    const char* name;
    std::string output;
    std::string log;
  };
  const Case cases[] = {
      {"plain", std::string(3 * kPiece + 100, 'a') + "\n", a + "\n" + a + "\n" + a + "\n" + std::string(100, 'a') + "\n"},
      {"no line feed at all", std::string(2 * kPiece + 7, 'a'), a + "\n" + a + "\n" + "aaaaaaa\n"},
      {"token across the cut", std::string(kPiece - 3, 'a') + "tok-123" + std::string(kPiece, 'b'),
       std::string(kPiece - 3, 'a') + "\n[OTURUM GİZLENDİ]" + std::string(kPiece - 7, 'b') + "\n" + "bbbbbbb\n"},
      {"character across the cut", std::string(kPiece - 1, 'a') + "ç" + std::string(10, 'a') + "\n",
       std::string(kPiece - 1, 'a') + "\nç" + std::string(10, 'a') + "\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path log_path = dir / "game.log";
    {
      FollowedPipe out(open_log(log_path), "tok-123", std::nullopt);
      out.write(c.output);
    }
    EXPECT_TRUE(read_file_text(log_path) == c.log);
  }
}

// A Microsoft account's session token is a JWT of well over a kilobyte: far longer than a UTF-8
// sequence, so where the cut of an over-long line may fall depends on seeing the whole token past
// it. Straddling the cut, it goes whole into the next piece and is hidden in the log and in the
// server name taken from that piece.
TEST(PipeGameOutput, AMicrosoftTokenAcrossTheCutOfAnOverLongLineIsHidden) {
  constexpr std::size_t kPiece = 64 * 1024;
  constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string token = "eyJraWQiOiJhYzg0YSIsImFsZyI6IkhTMjU2In0.";
  for (std::size_t i = 0; i < 1200; ++i) token += kAlphabet[(i * 7) % kAlphabet.size()];
  token += ".c2lnbmF0dXJlLW9mLXRoZS1zZXNzaW9u";
  const std::string before_token(kPiece - 600, 'a');
  const std::string line = before_token + token + " ZCLIENT_SERVER_JOIN " + token;
  ASSERT_GT(before_token.size() + token.size(), kPiece);  // the token straddles the cut

  TempDir dir;
  for (const std::string_view line_end : {"\n", ""}) {
    SCOPED_TRACE(line_end.empty() ? "stream ends without a line feed" : "line feed");
    const fs::path log_path = dir / "game.log";
    Reports reports;
    {
      FollowedPipe out(open_log(log_path), token, reports.sink());
      const std::string output = line + std::string(line_end);
      for (std::size_t at = 0; at < output.size(); at += 1000) out.write(std::string_view(output).substr(at, 1000));
    }
    EXPECT_TRUE(read_file_text(log_path) ==
                before_token + "\n[OTURUM GİZLENDİ] ZCLIENT_SERVER_JOIN [OTURUM GİZLENDİ]\n");
    EXPECT_EQ(reports.news(), std::vector<GameNews>{joined("[OTURUM GİZLENDİ]")});
  }
}

// Wherever the token meets the cut of an over-long line, from ending just before it to starting
// just past it, at every byte between, none of it reaches the log: a piece ends before a token
// that the cut would split, and the token goes whole into the next piece, hidden there. Without a
// line feed, the cut is decided on what the reads have brought so far, the token often held over
// from one read to the next.
TEST(PipeGameOutput, ATokenAtEveryOffsetAcrossTheCutIsHidden) {
  constexpr std::size_t kPiece = 64 * 1024;
  const std::string token = "eyJhbGciOiJIUzI1NiJ9.e30.c2lnbmF0dXJl";
  const std::string after_token(2 * token.size(), '#');
  const auto hidden = [&token](std::string_view text) { return redact_token(text, token); };

  TempDir dir;
  const fs::path log_path = dir / "game.log";
  for (std::size_t start = kPiece - token.size() - 1; start <= kPiece + 1; ++start) {
    const bool split = start < kPiece && start + token.size() > kPiece;
    const std::string line = std::string(start, '~') + token + after_token;
    const std::size_t first_end = split ? start : kPiece;
    const std::string expected =
        hidden(std::string_view(line).substr(0, first_end)) + "\n" + hidden(std::string_view(line).substr(first_end)) + "\n";
    {
      FollowedPipe out(open_log(log_path), token, std::nullopt);
      out.write(line);
    }
    const std::string logged = read_file_text(log_path);
    const bool shown = logged.find(token.substr(0, token.size() / 2)) != std::string::npos;
    ASSERT_TRUE(logged == expected) << "the token at byte " << start << (shown ? ": the log shows it" : "");
  }
}

TEST(PipeGameOutput, ReadyNoticeOnlyOncePerLaunchAndNeverFromStandardError) {
  TempDir dir;
  Reports reports;
  auto ready = std::make_shared<std::atomic<bool>>(false);
  auto log = open_log(dir / "game.log");
  {
    FollowedPipe err(log, "tok", std::nullopt);
    err.write("ZCLIENT_READY on stderr\nZCLIENT_SERVER_LEFT\n");
  }
  EXPECT_FALSE(ready->load());
  {
    FollowedPipe out(log, "tok", reports.sink(ready));
    out.write("ZCLIENT_READY\n");
  }
  {
    // The flag belongs to the launch: a follower started later does not notify again.
    FollowedPipe out(log, "tok", reports.sink(ready));
    out.write("ZCLIENT_READY\n");
  }
  EXPECT_EQ(reports.texts(), std::vector<std::string>{kReady});
  EXPECT_EQ(reports.news(), (std::vector<GameNews>{{GameNewsKind::Ready, ""}}));
}

TEST(PipeGameOutput, OfflineAndEmptyTokensHideNothing) {
  TempDir dir;
  for (const char* token : {"0", ""}) {
    SCOPED_TRACE(token);
    const fs::path log_path = dir / "game.log";
    {
      FollowedPipe out(open_log(log_path), token, std::nullopt);
      out.write("Took 100 ms, 0 errors\n\n");
    }
    EXPECT_EQ(read_file_text(log_path), "Took 100 ms, 0 errors\n\n");
  }
}

// Both followers write into one log at once: every line arrives whole, and each stream keeps
// its own order.
TEST(PipeGameOutput, BothStreamsShareOneLogLineByLine) {
  TempDir dir;
  const fs::path log_path = dir / "game.log";
  constexpr int kLines = 2000;
  const std::string out_body(300, 'o');
  const std::string err_body(300, 'e');
  {
    auto log = open_log(log_path);
    FollowedPipe out(log, "secret", std::nullopt);
    FollowedPipe err(log, "secret", std::nullopt);
    std::thread out_writer([&] {
      for (int i = 0; i < kLines; ++i) out.write("out " + std::to_string(i) + " " + out_body + " secret\n");
    });
    std::thread err_writer([&] {
      for (int i = 0; i < kLines; ++i) err.write("err " + std::to_string(i) + " " + err_body + "\n");
    });
    out_writer.join();
    err_writer.join();
  }
  std::istringstream lines(read_file_text(log_path));
  int next_out = 0;
  int next_err = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("out ")) {
      ASSERT_EQ(line, "out " + std::to_string(next_out++) + " " + out_body + " [OTURUM GİZLENDİ]");
    } else {
      ASSERT_EQ(line, "err " + std::to_string(next_err++) + " " + err_body);
    }
  }
  EXPECT_EQ(next_out, kLines);
  EXPECT_EQ(next_err, kLines);
}

TEST(GameLog, CreateEmptiesTheLogOfAnEarlierRun) {
  TempDir dir;
  const fs::path log_path = dir / "zenvarlauncher-game.log";
  write_file(log_path, "first run\n");
  {
    auto log = open_log(log_path);
    log->write_line("second run");
  }
  EXPECT_EQ(read_file_text(log_path), "second run\n");
  EXPECT_FALSE(GameLog::create(dir / "missing" / "game.log"));
}

}  // namespace
}  // namespace zenvar
