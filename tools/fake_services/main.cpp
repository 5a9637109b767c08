// zenvar-fake-services [--refuse=version-list] [--refuse=java] [--refuse=mod-files]
//                      [--hold-assets-while=<file>] <folder>
//                      [release [assets libraries min-asset-bytes max-asset-bytes]]:
// serves the offline mirror of the official services on 127.0.0.1, building what it needs in the
// folder; the version list's one release is the given one (1.21.4 by default), with that many
// asset objects of sizes in that range and that many libraries (the benchmarks ask for a large
// version). --refuse=version-list and --refuse=java make that service answer 403 Forbidden to
// every request; --refuse=mod-files makes the mod platforms' file servers answer every mod file
// with 500 Internal Server Error; --hold-assets-while holds every game asset's request unanswered
// while that file exists. Prints the environment settings that point a test-hooks build
// of the launcher at it (two, and a third for the game servers' name server when dnsmasq is
// there), in the shell's export form, then a line starting with "ready"; serves until its
// standard input closes or it is sent SIGINT or SIGTERM, then prints how many requests it served.

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fake_services/fake_services.h"

namespace {

std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

int main(int argc, char** argv) {
  zenvar::testing::FakeServicesOptions options;
  std::vector<char*> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--refuse=version-list") {
      options.refuse_version_list = true;
    } else if (argument == "--refuse=java") {
      options.refuse_java = true;
    } else if (argument == "--refuse=mod-files") {
      options.refuse_mod_files = true;
    } else if (argument.starts_with("--hold-assets-while=")) {
      options.hold_assets_while = std::string(argument.substr(std::string_view("--hold-assets-while=").size()));
    } else {
      positional.push_back(argv[i]);
    }
  }
  const std::size_t count = positional.size();
  if (count != 1 && count != 2 && count != 6) {
    std::fprintf(stderr,
                 "usage: zenvar-fake-services [--refuse=version-list] [--refuse=java] [--refuse=mod-files] "
                 "[--hold-assets-while=<file>] <folder> "
                 "[release [assets libraries min-asset-bytes max-asset-bytes]]\n");
    return 2;
  }
  // Blocked before any thread starts, so every thread inherits the mask and only sigwait below
  // takes these signals.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  if (count >= 2) options.version_id = positional[1];
  if (count == 6) {
    options.assets = std::atoi(positional[2]);
    options.libraries = std::atoi(positional[3]);
    options.min_asset_bytes = std::strtoull(positional[4], nullptr, 10);
    options.max_asset_bytes = std::strtoull(positional[5], nullptr, 10);
  }
  auto services = zenvar::testing::FakeServices::start(positional[0], options);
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
