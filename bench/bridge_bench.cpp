// The client-mod bridge under load: liveness requests per second from eight clients on loopback,
// requests left unanswered, and the resident memory the running bridge adds to the process; then
// the time a prompt client waits for its answer while 32 clients send requests one byte a second
// (connecting again whenever they are closed), median of 30 (goal: under 100 ms).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "bridge_client.h"
#include "zclient/bridge_server.h"

namespace {

// Drops the six characters of "VmRSS:" and lets std::stol skip the blanks and stop at the unit, so
// "VmRSS:   5120 kB" gives 5120. Returns -1 when no such line can be read.
long resident_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace

int main() {
  using namespace zenvar;
  constexpr int kClients = 8;
  constexpr auto kRunFor = std::chrono::seconds(3);
  const testing::TempDir data;
  BridgeServices services;
  services.core = [](BridgeCommand) -> BridgeCoreReply { return std::unexpected(std::string("Çekirdek kapalı.")); };

  const long before = resident_kib();
  auto bridge = open_bridge(std::move(services), data.path());
  if (!bridge) {
    std::fprintf(stderr, "bridge: %s\n", bridge.error().text().c_str());
    return 1;
  }
  const long idle = resident_kib();
  // Built after the bridge is open because it carries the bridge's port and token. All threads
  // below share this one string and only read it.
  const std::string request = testing::bridge_request_text("GET", "/v1/ping", bridge->port, bridge->token);

  std::atomic<long> answered{0};
  // Counts each exchange whose status is not 200, so an error answer is also printed as
  // unanswered.
  std::atomic<long> refused{0};
  const auto deadline = std::chrono::steady_clock::now() + kRunFor;
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([&] {
      while (std::chrono::steady_clock::now() < deadline) {
        // A client starts its next exchange only when this one returns, so at most eight are in
        // flight. The deadline is checked between exchanges, and one begun just before it still
        // counts.
        const auto answer = testing::bridge_exchange(bridge->port, request);
        (answer.status == 200 ? answered : refused).fetch_add(1);
      }
    });
  }
  for (auto& client : clients) client.join();
  const long loaded = resident_kib();
  const double seconds = std::chrono::duration<double>(kRunFor).count();
  std::printf("bridge: %d clients, %.0f requests/s on /v1/ping, %ld unanswered\n", kClients,
              static_cast<double>(answered.load()) / seconds, refused.load());
  std::printf("bridge: resident memory added %ld KiB when started, %ld KiB after the load\n", idle - before,
              loaded - before);

  constexpr int kSlowClients = 32;
  constexpr int kPolls = 30;
  std::atomic<bool> done = false;
  std::thread slow([&] {
    // The pointers start null, so the first pass opens all 32 connections.
    std::vector<std::unique_ptr<testing::BridgeConnection>> senders(kSlowClients);
    // Bytes sent on each connection, which is also the position of the next one. After a reconnect
    // byte 0 goes out, the count is reset to 0 and then raised to 1, so the next pass sends byte
    // 1. The modulo starts the request over after its last byte.
    std::vector<std::size_t> sent(kSlowClients, 0);
    while (!done) {
      for (int i = 0; i < kSlowClients; ++i) {
        if (senders[i] == nullptr || !senders[i]->send(request.substr(sent[i] % request.size(), 1))) {
          senders[i] = std::make_unique<testing::BridgeConnection>(bridge->port);
          senders[i]->send(request.substr(0, 1));
          sent[i] = 0;
        }
        ++sent[i];
      }
      // The one-second pause is cut into ten steps so that setting done ends the thread within
      // about 100 ms.
      for (int tick = 0; tick < 10 && !done; ++tick) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  // Gives the slow clients time to connect before the first timed request.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::vector<double> waits;
  int unanswered = 0;
  for (int poll = 0; poll < kPolls; ++poll) {
    const auto start = std::chrono::steady_clock::now();
    const auto answer = testing::bridge_exchange(bridge->port, request);
    waits.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (answer.status != 200) ++unanswered;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Must come before the join, since the slow thread loops until it sees this flag.
  done = true;
  slow.join();
  std::ranges::sort(waits);
  // Relies on the sort above: index 15 of 30 is the upper of the two middle values, and back() is
  // the slowest.
  std::printf("bridge: with %d clients sending a byte a second, a prompt request waits %.2f ms (median of %d, "
              "slowest %.2f ms), %d unanswered\n",
              kSlowClients, waits[kPolls / 2], kPolls, waits.back(), unanswered);
  return 0;
}
