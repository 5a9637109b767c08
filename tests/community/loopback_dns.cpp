/*
 * Runs dnsmasq as a child process that serves the given SRV records on a loopback port, and points
 * the launcher's SRV lookups at it. start() picks a port, launches the server, waits for its log
 * to say it is up and tries a new port when it does not. Only then is the lookup hook set; the
 * destructor clears it and ends the child.
 */
#include "loopback_dns.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "platform/process.h"
#include "platform/srv_test_hooks.h"
#include "support/temp_dir.h"

namespace zenvar::testing {
namespace {

constexpr const char* kDnsmasq = "/usr/sbin/dnsmasq";

// A port of 127.0.0.1 that was free a moment ago for UDP. dnsmasq also listens on it for TCP,
// where another test's server may have it: a start that finds it taken tries another.
int free_udp_port() {
  const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  // Port 0 in the address lets the kernel choose, and getsockname tells which port it chose. When
  // either call fails the result stays 0.
  if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(probe);
  return port;
}

constexpr int kPortsTried = 10;

}  // namespace

// The folder holds the server's pid file and lives as long as the state. server is empty only
// while start() is still trying; a finished LoopbackDns has one, and the destructor relies on
// that.
struct LoopbackDns::State {
  TempDir folder;
  std::uint16_t port = 0;
  std::optional<platform::ChildProcess> server;
};

LoopbackDns::LoopbackDns(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::uint16_t LoopbackDns::port() const { return state_->port; }

// Lookups are turned away from the server before it is killed. The wait reaps the child before the
// folder is removed.
LoopbackDns::~LoopbackDns() {
  platform::set_srv_test_nameserver(std::nullopt);
  (void)state_->server->kill();
  (void)state_->server->wait();
}

std::unique_ptr<LoopbackDns> LoopbackDns::start(const std::vector<SrvEntry>& records) {
  if (!std::filesystem::exists(kDnsmasq)) return nullptr;
  auto state = std::make_unique<State>();
  for (int attempt = 0; attempt < kPortsTried && !state->server; ++attempt) {
    const int port = free_udp_port();
    // The machine's own resolver settings, hosts file and dnsmasq configuration are kept out, so
    // only the given records count. In the foreground the child is the server itself, which kill()
    // can end, and "--log-facility=-" sends the log to the standard error read below.
    platform::ChildCommand command{.program = kDnsmasq,
                                   .arguments = {"--keep-in-foreground", "--no-resolv", "--no-hosts", "--conf-file=/dev/null",
                                                 "--interface=lo", "--bind-interfaces", "--port=" + std::to_string(port),
                                                 "--user=root", "--group=root",
                                                 "--pid-file=" + (state->folder / "dnsmasq.pid").string(),
                                                 "--log-facility=-"}};
    for (const SrvEntry& record : records) {
      // Target, port and priority follow the name: a record for _minecraft._tcp.a.test to b.test,
      // port 25566, priority 5 becomes "--srv-host=_minecraft._tcp.a.test,b.test,25566,5".
      command.arguments.push_back("--srv-host=" + record.name + "," + record.target + "," + std::to_string(record.port) +
                                  "," + std::to_string(record.priority));
    }
    auto started = platform::ChildProcess::start(command);
    // The program could not be launched at all, which another port would not change.
    if (!started) return nullptr;
    // It is ready once it says it started; it says so after its sockets are bound. It ends
    // before that when it cannot bind them.
    std::string said;
    char buffer[512];
    // Searches all that was read so far, since the word may be split between two reads. An error
    // or the end of the output stops the wait.
    while (said.find("started,") == std::string::npos) {
      auto got = started->standard_error().read(buffer);
      if (!got || *got == 0) break;
      said.append(buffer, *got);
    }
    if (said.find("started,") == std::string::npos) {
      (void)started->kill();
      (void)started->wait();
      continue;
    }
    state->server = std::move(*started);
    state->port = static_cast<std::uint16_t>(port);
  }
  if (!state->server) return nullptr;
  platform::set_srv_test_nameserver(platform::SrvTestNameserver{"127.0.0.1", state->port});
  // The constructor is private, so std::make_unique cannot call it.
  return std::unique_ptr<LoopbackDns>(new LoopbackDns(std::move(state)));
}

}  // namespace zenvar::testing
