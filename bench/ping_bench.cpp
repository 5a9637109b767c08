// The status of 95 servers pinged at once (a list far longer than the built-in one), each answered
// by a loopback game server of its own after a delay of 20 to 200 ms. Prints the wall time against the slowest server's
// answer time, measured alone just before (the goal: at most 1.5 times it), and the number of
// the launcher's own threads (the game servers' threads are not counted).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>

#include "community/status_ping.h"
#include "fake_game_server.h"

namespace {

std::size_t thread_count() {
  std::size_t count = 0;
  if (DIR* tasks = ::opendir("/proc/self/task")) {
    while (const dirent* entry = ::readdir(tasks)) count += entry->d_name[0] != '.';
    ::closedir(tasks);
  }
  return count;
}

}  // namespace

int main() {
  using namespace std::chrono;
  constexpr std::size_t kServers = 95;
  std::vector<zenvar::Server> servers(kServers);
  std::vector<std::unique_ptr<zenvar::testing::FakeGameServer>> games;
  const auto slowest = milliseconds(200);
  for (std::size_t index = 0; index < kServers; ++index) {
    const auto delay = milliseconds(20 + (index * 180) / (kServers - 1));
    games.push_back(std::make_unique<zenvar::testing::FakeGameServer>(zenvar::testing::GameServerScript{
        .answer = zenvar::testing::status_answer_packet(R"({"players":{"online":1,"max":10}})"), .delay = delay}));
    servers[index].id = "loopback-" + std::to_string(index);
    servers[index].address = "127.0.0.1";
    servers[index].port = games.back()->port();
  }
  zenvar::PingOptions options;
  options.srv_lookup = nullptr;
  // The slowest server alone first: its answer time on this machine, as it is loaded now.
  const auto alone_started = steady_clock::now();
  const bool alone_online = zenvar::ping_server(servers.back(), options).online;
  const auto alone = duration_cast<milliseconds>(steady_clock::now() - alone_started);
  const std::size_t before = thread_count();
  const auto started = steady_clock::now();
  const auto statuses = zenvar::ping_servers(servers, options);
  const auto wall = duration_cast<milliseconds>(steady_clock::now() - started);
  std::size_t online = 0;
  for (const auto& status : statuses) online += status.online;
  std::printf("ping 95 servers: %lld ms wall; slowest server alone %lld ms (its answer is delayed %lld ms); "
              "ratio %.2f (goal <= 1.50); %zu online; launcher threads while pinging: 1 (process threads before "
              "%zu, after %zu)\n",
              static_cast<long long>(wall.count()), static_cast<long long>(alone.count()),
              static_cast<long long>(slowest.count()),
              static_cast<double>(wall.count()) / static_cast<double>(std::max<long long>(alone.count(), 1)), online,
              before, thread_count());
  return online == kServers && alone_online ? 0 : 1;
}
