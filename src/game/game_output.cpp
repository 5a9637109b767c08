#include "game/game_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <utility>

#include <fmt/format.h>

#include "foundation/files.h"
#include "foundation/text.h"

namespace zenvar {
namespace {

// Pipes are read through a buffer of this size.
constexpr std::size_t kReadBufferSize = 8192;
// A line longer than this is handed on in pieces of at most this many bytes, each logged and
// followed as a line of its own, so that a game printing without line feeds cannot make the
// launcher hold its output without bound.
constexpr std::size_t kMaxLinePiece = 64 * 1024;
// The longest UTF-8 sequence; a piece never ends inside one.
constexpr std::size_t kMaxUtf8Sequence = 4;
// The session token of an offline account; it is no secret and appears in ordinary lines.
constexpr std::string_view kOfflineToken = "0";

constexpr std::string_view kReadyMarker = "ZCLIENT_READY";
constexpr std::string_view kPortSeparator = ", ";
constexpr std::uint32_t kMaxPort = 65535;

using LineEvent = std::optional<GameNews> (*)(std::string_view rest);

std::optional<GameNews> no_event(std::string_view) { return std::nullopt; }

std::optional<GameNews> server_left(std::string_view) { return GameNews{GameNewsKind::ServerLeft, {}}; }

std::optional<GameNews> server_join(std::string_view rest) {
  return GameNews{GameNewsKind::ServerJoined, std::string(trim_unicode_whitespace(rest))};
}

// A port as the game writes it: decimal digits with at most one leading "+", 0 to 65535.
bool is_port_text(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return false;
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > kMaxPort) return false;
  }
  return true;
}

// "<host>, <port>": the last ", " splits, so a host that holds ", " itself keeps it.
std::optional<GameNews> server_connect(std::string_view rest) {
  const std::string_view target = trim_unicode_whitespace(rest);
  const std::size_t split = target.rfind(kPortSeparator);
  if (split == std::string_view::npos) return std::nullopt;
  const std::string_view host = target.substr(0, split);
  const std::string_view port = target.substr(split + kPortSeparator.size());
  if (!is_port_text(port)) return std::nullopt;
  return GameNews{GameNewsKind::ServerConnecting, std::string(host) + ":" + std::string(port)};
}

// The markers of a standard-output line, tried from the top; the first one the line contains
// decides, with the rest of the line after that marker. Chat lines are what players type, so
// they never make an event.
struct LineRule {
  std::string_view marker;
  LineEvent event;
};
constexpr std::array<LineRule, 5> kLineRules{{
    {"[CHAT]", no_event},
    {"ZCLIENT_SERVER_LEFT", server_left},
    {"Starting integrated minecraft server", server_left},
    {"ZCLIENT_SERVER_JOIN ", server_join},
    {"Connecting to ", server_connect},
}};

// Closes a descriptor when the follower ends, however it ends.
class DescriptorGuard {
 public:
  explicit DescriptorGuard(int descriptor) : descriptor_(descriptor) {}
  ~DescriptorGuard() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  DescriptorGuard(const DescriptorGuard&) = delete;
  DescriptorGuard& operator=(const DescriptorGuard&) = delete;

 private:
  int descriptor_;
};

// What one follower does with each line it reads.
class LineHandler {
 public:
  LineHandler(std::shared_ptr<GameLog> log, std::string access_token, std::optional<GameStatusSink> status)
      : log_(std::move(log)), token_(std::move(access_token)), status_(std::move(status)) {}

  void handle(std::string_view bytes) {
    const std::string line = decode_lossy(bytes);
    if (status_) {
      if (is_client_ready_line(line) && !status_->ready->exchange(true)) {
        tell(GameNews{GameNewsKind::Ready, {}});
        status_->report(std::string(kGameReadyNotice));
      }
      if (auto news = parse_game_log_line(line)) {
        news->server = hidden(news->server);
        tell(*news);
      }
    }
    log_->write_line(hidden(line));
  }

  // --- the secrets that neither a log line nor a status text may show --------------------------
  // Every secret hidden() hides is covered by longest_secret() and cut_before_secrets(), so that
  // the cut of an over-long line never splits one.

  bool hides_secrets() const { return !token_.empty() && token_ != kOfflineToken; }

  void tell(const GameNews& news) const {
    if (status_->news) status_->news(news);
  }

  // The text with the session's token hidden. A server's name or address comes from what the
  // game printed too, so it hides the token as the log does: a Microsoft account's token must
  // reach neither the log nor the interface.
  std::string hidden(std::string_view text) const {
    if (!hides_secrets()) return std::string(text);
    return redact_token(text, token_);
  }

  // How many bytes past a cut must be seen to know whether a secret straddles it.
  std::size_t longest_secret() const { return hides_secrets() ? token_.size() : 0; }

  // Moves a cut that would split a secret to where that secret starts, so that the secret goes
  // whole into the next piece and is hidden there. `bytes` reaches at least longest_secret()
  // bytes past the cut.
  std::size_t cut_before_secrets(std::string_view bytes, std::size_t cut) const {
    if (!hides_secrets() || token_.size() < 2) return cut;
    const std::size_t from = cut >= token_.size() ? cut - token_.size() + 1 : 0;
    const std::size_t found = bytes.find(token_, from);
    if (found != std::string_view::npos && found > 0 && found < cut) return found;
    return cut;
  }

 private:
  std::shared_ptr<GameLog> log_;
  std::string token_;
  std::optional<GameStatusSink> status_;
};

// Where the next piece of an over-long line ends: at kMaxLinePiece bytes, moved back to the
// start of a UTF-8 sequence that would be split, and before a secret that would be split.
// `pending` is longer than a piece.
std::size_t piece_end(std::string_view pending, const LineHandler& handler) {
  std::size_t cut = kMaxLinePiece;
  for (std::size_t back = 1; back < kMaxUtf8Sequence && (static_cast<unsigned char>(pending[cut]) & 0xC0) == 0x80;
       ++back) {
    --cut;
  }
  if ((static_cast<unsigned char>(pending[cut]) & 0xC0) == 0x80) cut = kMaxLinePiece;  // not UTF-8 anyway
  return handler.cut_before_secrets(pending, cut);
}

// A whole line, in pieces when it is longer than one.
void hand_on_line(std::string_view line, LineHandler& handler) {
  while (line.size() > kMaxLinePiece) {
    const std::size_t end = piece_end(line, handler);
    handler.handle(line.substr(0, end));
    line.remove_prefix(end);
  }
  handler.handle(line);
}

// A line without its LF, and then without a CR right before it.
std::string_view without_line_end(std::string_view line) {
  line.remove_suffix(1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

}  // namespace

Result<std::shared_ptr<GameLog>> GameLog::create(const std::filesystem::path& path) {
  // The log is emptied only as a regular file under its own name: through a link, the emptying
  // would reach whatever file the link points to, and a FIFO or a device is no log. The name is
  // never followed, and a FIFO does not hold the open waiting for a reader.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  const int open_error = errno;
  const auto refused = [descriptor](std::unexpected<Error> failure) {
    if (descriptor >= 0) ::close(descriptor);
    return failure;
  };
  struct stat info {};
  const bool seen = descriptor >= 0 ? ::fstat(descriptor, &info) == 0 : ::lstat(path.c_str(), &info) == 0;
  if (seen && S_ISLNK(info.st_mode)) {
    return refused(fail(fmt::format("Oyun günlüğü bir bağlantı olduğu için yazılmadı: {}", decode_lossy(path.native()))));
  }
  // A folder keeps the system's own text for a folder where a file belongs.
  if (seen && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    return refused(
        fail(fmt::format("Oyun günlüğü normal bir dosya olmadığı için yazılmadı: {}", decode_lossy(path.native()))));
  }
  if (descriptor < 0) return std::unexpected(file_error(open_error, path));
  if (::ftruncate(descriptor, 0) != 0) return refused(std::unexpected(file_error(errno, path)));
  return std::shared_ptr<GameLog>(new GameLog(descriptor));
}

GameLog::~GameLog() { ::close(descriptor_); }

void GameLog::write_line(std::string_view line) {
  std::string record;
  record.reserve(line.size() + 1);
  record.append(line);
  record.push_back('\n');
  const std::lock_guard lock(mutex_);
  std::string_view rest = record;
  while (!rest.empty()) {
    const ssize_t written = ::write(descriptor_, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

void pipe_game_output(int read_descriptor, std::shared_ptr<GameLog> log, std::string access_token,
                      std::optional<GameStatusSink> status) {
  const DescriptorGuard guard(read_descriptor);
  LineHandler handler(std::move(log), std::move(access_token), std::move(status));
  std::array<char, kReadBufferSize> buffer{};
  std::string pending;
  while (true) {
    const ssize_t count = ::read(read_descriptor, buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return;
    if (count == 0) break;
    // Only the new bytes can hold a line end: the pending ones were searched before.
    const std::size_t search_from = pending.size();
    pending.append(buffer.data(), static_cast<std::size_t>(count));
    std::size_t start = 0;
    for (std::size_t end = pending.find('\n', search_from); end != std::string::npos;
         end = pending.find('\n', start)) {
      hand_on_line(without_line_end(std::string_view(pending).substr(start, end + 1 - start)), handler);
      start = end + 1;
    }
    pending.erase(0, start);
    // What is left holds no line end: while it is longer than a piece (and the look-ahead that
    // decides where the piece may end), its front goes on as a line of its own.
    const std::size_t look_ahead = std::max(kMaxUtf8Sequence, handler.longest_secret());
    while (pending.size() >= kMaxLinePiece + look_ahead) {
      const std::size_t end = piece_end(pending, handler);
      handler.handle(std::string_view(pending).substr(0, end));
      pending.erase(0, end);
    }
  }
  // The last line of the stream may have no line end; it is kept as it is.
  if (!pending.empty()) hand_on_line(pending, handler);
}

bool is_client_ready_line(std::string_view line) { return line.find(kReadyMarker) != std::string_view::npos; }

std::optional<GameNews> parse_game_log_line(std::string_view line) {
  for (const LineRule& rule : kLineRules) {
    const std::size_t found = line.find(rule.marker);
    if (found != std::string_view::npos) return rule.event(line.substr(found + rule.marker.size()));
  }
  return std::nullopt;
}

std::string redact_token(std::string_view line, std::string_view token) {
  if (token.empty()) return std::string(line);
  std::string result;
  std::size_t position = 0;
  for (std::size_t found = line.find(token); found != std::string_view::npos; found = line.find(token, position)) {
    result.append(line.substr(position, found - position));
    result.append(kRedactedToken);
    position = found + token.size();
  }
  result.append(line.substr(position));
  return result;
}

}  // namespace zenvar
