/*
 * Asks many Minecraft servers for their status at once, on one thread. ping_servers() picks a
 * target for each, starts a non-blocking connection and queues the request bytes; a single poll
 * loop then hands ready sockets to on_ready(), which moves each Exchange through its phases until
 * it is Done. A failure or a missed deadline makes only that server offline. The varint helpers
 * serve both directions, building the request and reading the answer.
 */
#include "community/status_ping.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "community/server_list.h"
#include "foundation/safe_open.h"
#include "foundation/text.h"
#include "records/json/document.h"

namespace zenvar {
namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr std::string_view kSrvPrefix = "_minecraft._tcp.";
constexpr std::uint8_t kNextStateStatus = 1;
// A 32-bit value in groups of 7 bits needs at most 5 bytes.
constexpr std::size_t kMaxVarintBytes = 5;
constexpr std::size_t kReadChunk = 64 * 1024;

// One server's exchange, driven by the readiness of its socket.
struct Exchange {
  enum class Phase { Connecting, Sending, ReadingLength, ReadingBody, Done };

  // Starts as Done, so a server whose connection never began is skipped by the poll loop and keeps
  // its default status.
  Phase phase = Phase::Done;
  UniqueFd socket;
  std::string outgoing;
  std::size_t sent = 0;
  std::string length_prefix;
  std::uint32_t length = 0;
  std::string body;
  SteadyClock::time_point started;
  SteadyClock::time_point deadline;           // of the current wait
  SteadyClock::time_point exchange_deadline;  // of everything after the connection
  std::uint32_t latency_ms = 0;
  ServerStatus status;

  // The one way to end an exchange. It closes the socket at once instead of holding it until the
  // slowest server is through.
  void finish(ServerStatus result) {
    status = std::move(result);
    phase = Phase::Done;
    (void)socket.close();
  }
  void fail() { finish(offline_status()); }
};

// Limited to the range from 0 to kMaxLatencyMs, so the narrowing cast cannot wrap.
std::uint32_t elapsed_ms(SteadyClock::time_point start, SteadyClock::time_point now) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
  if (ms < 0) return 0;
  return static_cast<std::uint32_t>(std::min<long long>(ms, kMaxLatencyMs));
}

// Opens a non-blocking connection to the first address the resolver gives.
std::optional<UniqueFd> start_connection(const PingTarget& target) {
  // Asked before the name is resolved, so a host that may not be contacted causes no lookup
  // either.
  if (!platform::may_contact_game_host(target.host)) return std::nullopt;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(target.host.c_str(), std::to_string(target.port).c_str(), &hints, &found) != 0 || found == nullptr) {
    return std::nullopt;
  }
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
  UniqueFd socket(::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (socket.get() < 0) return std::nullopt;
  // EINPROGRESS is the normal result on a non-blocking socket. Whether the connection succeeded is
  // learned in on_ready(), once the socket becomes writable.
  if (::connect(socket.get(), found->ai_addr, found->ai_addrlen) != 0 && errno != EINPROGRESS) return std::nullopt;
  return socket;
}

void parse_answer(Exchange& exchange) { exchange.finish(read_status_answer(exchange.body, exchange.latency_ms)); }

// Does as much as the socket allows and returns when it would block; phase, sent, length_prefix
// and body hold the place for the next call.
void on_ready(Exchange& exchange, const PingTimeouts& timeouts, SteadyClock::time_point now) {
  // Each step forward renews the wait, but never past the end of the exchange. With 2 s per wait
  // and 5 s in all, progress at 4 s sets the deadline to 5 s, not 6 s.
  auto progressed = [&] { exchange.deadline = std::min(now + timeouts.io, exchange.exchange_deadline); };
  switch (exchange.phase) {
    case Exchange::Phase::Connecting: {
      int error = 0;
      socklen_t size = sizeof error;
      // Poll reports a failed connection as ready too, so the socket's pending error tells success
      // from failure.
      if (::getsockopt(exchange.socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
        return exchange.fail();
      }
      exchange.phase = Exchange::Phase::Sending;
      // The latency clock starts once connected, so the time spent on name lookup and connecting
      // is not counted.
      exchange.started = now;
      exchange.exchange_deadline = now + timeouts.exchange;
      progressed();
      [[fallthrough]];
    }
    case Exchange::Phase::Sending: {
      while (exchange.sent < exchange.outgoing.size()) {
        const ssize_t written = ::send(exchange.socket.get(), exchange.outgoing.data() + exchange.sent,
                                       exchange.outgoing.size() - exchange.sent, MSG_NOSIGNAL);
        if (written < 0) {
          if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
          return exchange.fail();
        }
        exchange.sent += static_cast<std::size_t>(written);
        progressed();
      }
      exchange.phase = Exchange::Phase::ReadingLength;
      return;
    }
    case Exchange::Phase::ReadingLength: {
      // One byte at a time: nothing after the prefix is read before its value is judged.
      for (;;) {
        char byte = 0;
        const ssize_t got = ::recv(exchange.socket.get(), &byte, 1, 0);
        if (got == 0) return exchange.fail();
        if (got < 0) {
          if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
          return exchange.fail();
        }
        progressed();
        exchange.length_prefix += byte;
        // A copy, because read_varint_slice() moves its argument forward; length_prefix must stay
        // whole, as it is decoded from the start after each new byte.
        std::string_view prefix = exchange.length_prefix;
        if (const auto length = read_varint_slice(prefix)) {
          // Refused before reserve(), so a server cannot make the program set aside more than the
          // allowed packet size.
          if (*length > kMaxStatusPacketBytes) return exchange.fail();
          exchange.length = *length;
          exchange.latency_ms = elapsed_ms(exchange.started, now);
          exchange.body.reserve(exchange.length);
          exchange.phase = Exchange::Phase::ReadingBody;
          break;
        }
        // Five bytes without an end is no valid length. With fewer, the loop reads on.
        if (exchange.length_prefix.size() >= kMaxVarintBytes) return exchange.fail();
      }
      [[fallthrough]];
    }
    case Exchange::Phase::ReadingBody: {
      char buffer[kReadChunk];
      while (exchange.body.size() < exchange.length) {
        // Never asks for more than the rest of the packet. A length of 0 skips the loop, and the
        // empty body is then judged offline for want of a packet id.
        const std::size_t wanted = std::min(sizeof buffer, exchange.length - exchange.body.size());
        const ssize_t got = ::recv(exchange.socket.get(), buffer, wanted, 0);
        if (got == 0) return exchange.fail();
        if (got < 0) {
          if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
          return exchange.fail();
        }
        exchange.body.append(buffer, static_cast<std::size_t>(got));
        progressed();
      }
      return parse_answer(exchange);
    }
    case Exchange::Phase::Done:
      return;
  }
}

short wanted_events(const Exchange& exchange) {
  switch (exchange.phase) {
    case Exchange::Phase::Connecting:
    case Exchange::Phase::Sending:
      return POLLOUT;
    default:
      return POLLIN;
  }
}

}  // namespace

// Each varint read moves packet forward, so the text length is compared with the bytes that really
// remain. Bytes after the text are ignored.
ServerStatus read_status_answer(std::string_view packet, std::uint32_t latency_ms) {
  const auto packet_id = read_varint_slice(packet);
  if (!packet_id || *packet_id != 0) return offline_status();
  const auto text_length = read_varint_slice(packet);
  if (!text_length || *text_length > packet.size()) return offline_status();
  auto answer = json::parse_value(packet.substr(0, *text_length));
  if (!answer) return offline_status();
  return parse_server_status(*answer, latency_ms);
}

PingTarget choose_ping_target(const Server& server, const SrvLookup& srv_lookup) {
  // An explicit port means the user named the exact endpoint, so no SRV lookup is made.
  if (server.port) return {server.address, *server.port};
  PingTarget fallback{server.address, kDefaultGamePort};
  if (!srv_lookup) return fallback;
  auto records = srv_lookup(std::string(kSrvPrefix) + server.address);
  if (!records) return fallback;
  const platform::SrvRecord* chosen = nullptr;
  for (const auto& record : *records) {
    if (record.target.empty()) continue;
    // The lowest priority value wins, and among equals the first one listed.
    if (chosen == nullptr || record.priority < chosen->priority) chosen = &record;
  }
  if (chosen == nullptr) return fallback;
  // DNS names may end in the root dot: "Play.Example.net." becomes "play.example.net" before it is
  // checked as a host.
  std::string_view target = chosen->target;
  while (target.ends_with('.')) target.remove_suffix(1);
  std::string host = ascii_lower(target);
  if (!is_valid_host(host)) return fallback;
  return {std::move(host), chosen->port};
}

// Writes 7 bits per byte, lowest first, with the top bit marking that more follow: 300 becomes
// 0xAC 0x02. The do loop gives 0 its single byte.
std::string encode_varint(std::uint32_t value) {
  std::string bytes;
  do {
    std::uint8_t group = value & 0x7F;
    value >>= 7;
    if (value != 0) group |= 0x80;
    bytes += static_cast<char>(group);
  } while (value != 0);
  return bytes;
}

// The reverse of encode_varint(): 0xAC 0x02 gives 44 + (2 << 7) = 300. The view moves past the
// value only on success; a cut-off or overlong value leaves it unchanged.
std::optional<std::uint32_t> read_varint_slice(std::string_view& bytes) {
  std::uint32_t value = 0;
  for (std::size_t index = 0; index < kMaxVarintBytes; ++index) {
    if (index >= bytes.size()) return std::nullopt;
    const auto byte = static_cast<std::uint8_t>(bytes[index]);
    // The bits of a fifth byte beyond the 32 value bits fall off the shift.
    value |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * index);
    if ((byte & 0x80) == 0) {
      bytes.remove_prefix(index + 1);
      return value;
    }
  }
  return std::nullopt;
}

// The length covers the packet id byte, hence the + 1. An empty payload gives the two bytes 01 00,
// which is the status request itself.
std::string frame_status_packet(std::string_view payload) {
  std::string packet = encode_varint(static_cast<std::uint32_t>(payload.size() + 1));
  packet += '\x00';
  packet.append(payload);
  return packet;
}

std::string status_request_bytes(const PingTarget& target) {
  std::string handshake = encode_varint(static_cast<std::uint32_t>(kStatusProtocolVersion));
  handshake += encode_varint(static_cast<std::uint32_t>(target.host.size()));
  handshake += target.host;
  // The port goes out high byte first: 25565 is 0x63DD, sent as 63 DD.
  handshake += static_cast<char>(target.port >> 8);
  handshake += static_cast<char>(target.port & 0xFF);
  handshake += static_cast<char>(kNextStateStatus);
  return frame_status_packet(handshake) + frame_status_packet({});
}

// Returns one status per server, in the order given. Exchanges are matched to servers by index, so
// a server that could not be started keeps its slot.
std::vector<ServerStatus> ping_servers(std::span<const Server> servers, const PingOptions& options) {
  std::vector<Exchange> exchanges(servers.size());
  for (std::size_t index = 0; index < servers.size(); ++index) {
    const PingTarget target = choose_ping_target(servers[index], options.srv_lookup);
    auto socket = start_connection(target);
    if (!socket) continue;  // offline
    Exchange& exchange = exchanges[index];
    exchange.socket = std::move(*socket);
    exchange.outgoing = status_request_bytes(target);
    exchange.phase = Exchange::Phase::Connecting;
    exchange.deadline = SteadyClock::now() + options.timeouts.connect;
    // No overall limit while connecting; on_ready() sets the real one once the connection stands.
    exchange.exchange_deadline = SteadyClock::time_point::max();
  }

  std::vector<pollfd> waits;
  // Runs parallel to waits, so that index n names the same exchange in both. The pointers stay
  // valid because exchanges is never resized.
  std::vector<Exchange*> waiting;
  for (;;) {
    waits.clear();
    waiting.clear();
    auto next_deadline = SteadyClock::time_point::max();
    for (Exchange& exchange : exchanges) {
      if (exchange.phase == Exchange::Phase::Done) continue;
      waits.push_back({exchange.socket.get(), wanted_events(exchange), 0});
      waiting.push_back(&exchange);
      next_deadline = std::min(next_deadline, exchange.deadline);
    }
    if (waits.empty()) break;
    // Rounded up: with 0.4 ms left, rounding down would give 0 and the loop would spin until the
    // deadline. The clamp turns a deadline already past into 0, since a negative timeout would
    // wait without end.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next_deadline - SteadyClock::now()).count();
    const int timeout = static_cast<int>(std::clamp<long long>(wait, 0, std::numeric_limits<int>::max()));
    // After a mere interruption the revents fields are still 0, so the pass below only checks
    // deadlines.
    if (::poll(waits.data(), waits.size(), timeout) < 0 && errno != EINTR) {
      for (Exchange* exchange : waiting) exchange->fail();
      break;
    }
    const auto now = SteadyClock::now();
    for (std::size_t index = 0; index < waits.size(); ++index) {
      Exchange& exchange = *waiting[index];
      // Readiness is looked at before the deadline, so an answer that arrives just as the time
      // runs out still counts.
      if (waits[index].revents != 0) {
        on_ready(exchange, options.timeouts, now);
      } else if (now >= exchange.deadline) {
        exchange.fail();
      }
    }
  }

  std::vector<ServerStatus> statuses;
  statuses.reserve(exchanges.size());
  for (Exchange& exchange : exchanges) statuses.push_back(std::move(exchange.status));
  return statuses;
}

ServerStatus ping_server(const Server& server, const PingOptions& options) {
  return std::move(ping_servers(std::span(&server, 1), options).front());
}

}  // namespace zenvar
