#pragma once

// Following the running game's standard output and standard error: every line goes to the
// profile's game log with the session token hidden, and the standard-output follower turns the
// client mod's markers and the game's own server-connect and integrated-server lines into news
// of the game for the core.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/error.h"
#include "records/game_news.h"

namespace zenvar {

// The file name of the game log in the profile's game folder.
inline constexpr std::string_view kGameLogName = "zenvarlauncher-game.log";
// What the log shows in place of the session token.
inline constexpr std::string_view kRedactedToken = "[OTURUM GİZLENDİ]";
// The status text of the client mod's first ready marker of a launch.
inline constexpr std::string_view kGameReadyNotice = "Minecraft açıldı. İyi oyunlar!";

// The open game log of one launch, shared by both followers and the launch. Whole lines are
// written under one lock, so lines of the two streams never mix.
class GameLog {
 public:
  // Creates the log, emptying an existing regular file of that name; fails with the system's
  // text. The name is never followed: a link there fails with "Oyun günlüğü bir bağlantı olduğu
  // için yazılmadı: <path>", anything else but a regular file or a folder (a FIFO, a device) with
  // "Oyun günlüğü normal bir dosya olmadığı için yazılmadı: <path>", and neither is changed.
  static Result<std::shared_ptr<GameLog>> create(const std::filesystem::path& path);

  ~GameLog();
  GameLog(const GameLog&) = delete;
  GameLog& operator=(const GameLog&) = delete;

  // Writes the line and a line feed straight to the file. A failed write is ignored: the game
  // goes on, and the next line is tried again.
  void write_line(std::string_view line);

 private:
  explicit GameLog(int descriptor) : descriptor_(descriptor) {}

  std::mutex mutex_;
  int descriptor_;
};

// What only the standard-output follower has: the launch's report callback (each call becomes
// a status event; it must not wait for the core), where the news of the game go (may be empty:
// then nobody follows them) and the launch's ready flag, false at start. The report and the flag
// must be set; the follower may outlive the launch's wait for it, so it shares the flag.
struct GameStatusSink {
  std::function<void(const std::string&)> report;
  std::shared_ptr<std::atomic<bool>> ready;
  std::function<void(const GameNews&)> news;
};

// The body of a follower thread. Reads the pipe's read end (which it owns and closes) line by
// line until the end of the stream or a read error; a line that is not valid UTF-8 is decoded
// with U+FFFD in place of its bad bytes, and reading goes on so the game never blocks on a full
// pipe. A line ending LF (or CR LF) loses that ending. A line longer than 64 KiB is handed on
// in pieces of at most 64 KiB, each logged and followed as a line of its own, so memory stays
// bounded whatever the game prints; a piece never ends inside a UTF-8 sequence or inside an
// occurrence of the token, which is hidden whole in the next piece. Each line is logged with the access
// token hidden (an empty token and the offline token "0" hide nothing); with a status sink,
// the markers are read from the unmasked line first, and the server names they give hide the
// token as well. The client mod's first ready marker gives the Ready news, then the ready notice
// "Minecraft açıldı. İyi oyunlar!" as a status text.
void pipe_game_output(int read_descriptor, std::shared_ptr<GameLog> log, std::string access_token,
                      std::optional<GameStatusSink> status);

// Whether the line carries the client mod's ready marker.
bool is_client_ready_line(std::string_view line);

// The news a standard-output line gives besides the ready marker: ServerLeft for the client
// mod's leave marker or the game starting its integrated server, ServerJoined with the name for
// the join marker, ServerConnecting with "<host>:<port>" for the game's "Connecting to <host>,
// <port>" line; none for chat lines and every other line.
std::optional<GameNews> parse_game_log_line(std::string_view line);

// The line with every occurrence of the token, from the start and without overlaps, replaced
// by "[OTURUM GİZLENDİ]".
std::string redact_token(std::string_view line, std::string_view token);

}  // namespace zenvar
