// zenvar-fake-services <folder> [release [assets libraries min-asset-bytes max-asset-bytes]]:
// serves the offline mirror of the official services on 127.0.0.1, building what it needs in the
// folder; the version list's one release is the given one (1.21.4 by default), with that many
// asset objects of sizes in that range and that many libraries (the benchmarks ask for a large
// version). Prints the environment settings that point a test-hooks build of the
// launcher at it (two, and a third for the game servers' name server when dnsmasq is there), in
// the shell's export form, then a line starting with "ready"; serves until its standard input
// closes or it is sent SIGINT or SIGTERM, then prints how many requests it served.

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "fake_services/fake_services.h"

namespace {

std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3 && argc != 7) {
    std::fprintf(stderr, "usage: zenvar-fake-services <folder> [release [assets libraries min-asset-bytes max-asset-bytes]]\n");
    return 2;
  }
  // Blocked before any thread starts, so every thread inherits the mask and only sigwait below
  // takes these signals.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  zenvar::testing::FakeServicesOptions options;
  if (argc >= 3) options.version_id = argv[2];
  if (argc == 7) {
    options.assets = std::atoi(argv[3]);
    options.libraries = std::atoi(argv[4]);
    options.min_asset_bytes = std::strtoull(argv[5], nullptr, 10);
    options.max_asset_bytes = std::strtoull(argv[6], nullptr, 10);
  }
  auto services = zenvar::testing::FakeServices::start(argv[1], options);
  if (!services) {
    std::fprintf(stderr, "zenvar-fake-services: %s\n", services.error().text().c_str());
    return 1;
  }
  std::printf("export ZENVARLAUNCHER_TEST_CONNECT_TO=%s\n", shell_quoted(services->connect_to()).c_str());
  std::printf("export ZENVARLAUNCHER_TEST_CA_FILE=%s\n", shell_quoted(services->ca_file().string()).c_str());
  const std::string nameserver = services->srv_nameserver();
  if (!nameserver.empty()) std::printf("export ZENVARLAUNCHER_TEST_SRV_NAMESERVER=%s\n", shell_quoted(nameserver).c_str());
  std::string majors;
  for (const std::uint32_t major : services->java_majors()) majors += " " + std::to_string(major);
  std::printf("ready: Minecraft %s, Java%s, news, music service%s\n", services->version_id().c_str(), majors.c_str(),
              nameserver.empty() ? "" : ", game servers");
  std::fflush(stdout);

  // The end of standard input stops the mirror like a signal does.
  std::thread([] {
    char buffer[256];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    ::kill(::getpid(), SIGTERM);
  }).detach();
  int received = 0;
  sigwait(&stop_signals, &received);
  std::printf("stopped: %zu requests served\n", services->requests_served());
  return 0;
}
