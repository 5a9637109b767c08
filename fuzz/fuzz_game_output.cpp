// What the game writes on its standard output, line by line, as the launcher reads it for the
// news a launch acts on (the game's server joins and leaves) and writes it to the game's log with
// the session token hidden. Whatever the game writes, a server named comes from the line itself
// and keeps its shape, and the token never reaches the log.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/game_output.h"

namespace {

// A token that overlaps itself nowhere and shares no character with the mark that replaces it.
constexpr std::string_view kToken = "tok3n-9f";

bool is_port(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return false;
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 65535) return false;
  }
  return true;
}

void check_line(std::string_view line) {
  if (const auto news = zenvar::parse_game_log_line(line)) {
    switch (news->kind) {
      case zenvar::GameNewsKind::ServerLeft:
        if (!news->server.empty()) __builtin_trap();
        break;
      case zenvar::GameNewsKind::ServerJoined:
        if (line.find(news->server) == std::string_view::npos) __builtin_trap();
        break;
      case zenvar::GameNewsKind::ServerConnecting: {
        const std::size_t colon = news->server.rfind(':');
        if (colon == std::string::npos || !is_port(std::string_view(news->server).substr(colon + 1))) __builtin_trap();
        if (line.find(std::string_view(news->server).substr(0, colon)) == std::string_view::npos) __builtin_trap();
        break;
      }
      default:
        __builtin_trap();  // the running and ready news never come from a line's words
    }
  }
  if (zenvar::redact_token(line, kToken).find(kToken) != std::string::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    check_line(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return 0;
}
