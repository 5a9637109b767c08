// The nine-mod performance pack resolved and installed against the loopback fakes, the way the
// launcher does it: the fakes run in this process, the launcher's side in a child of its own, so
// that the child's peak resident memory is the launcher's alone. Prints the resolution and
// install times and the child's peak memory; exits non-zero when anything fails, the resolution
// takes 1 s or more, or the peak memory reaches 60 MB.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fake_services/mod_sets.h"
#include "foundation/http_test_hooks.h"
#include "mods/performance_install.h"
#include "mods/performance_pack.h"
#include "support/fake_https_server.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using namespace zenvar;
using Clock = std::chrono::steady_clock;

constexpr double kResolutionLimitMs = 1000;
constexpr long kMemoryLimitKiB = 60 * 1024;

double since_ms(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// The launcher's side: resolve every mod of the pack, then install it into a new Fabric profile.
int run_launcher_side(const std::filesystem::path& data_dir) {
  load_http_test_hooks_from_environment();
  std::vector<std::string> all;
  for (const PerformanceCandidate& candidate : performance_candidates) all.emplace_back(candidate.key);
  const auto resolving = Clock::now();
  auto plan = resolve_performance_pack(std::string(testing::kPerformancePackGameVersion), all);
  const double resolved_ms = since_ms(resolving);
  if (!plan) {
    std::fprintf(stderr, "resolution failed: %s\n", plan.error().text().c_str());
    return 1;
  }
  Profile profile;
  profile.id = Uuid::random_v4();
  profile.version = std::string(testing::kPerformancePackGameVersion);
  profile.loader = Loader::Fabric;
  std::uint64_t bytes = 0;
  for (const PerformancePackMod& mod : plan->mods) bytes += mod.size;
  const std::atomic<bool> never{false};
  const auto installing = Clock::now();
  if (auto installed = install_performance_pack(data_dir, profile, *plan, never, {}); !installed) {
    std::fprintf(stderr, "install failed: %s\n", installed.error().text().c_str());
    return 1;
  }
  std::printf("performance pack: %zu mods, %.1f MiB | resolution %.1f ms | install %.1f ms\n", plan->mods.size(),
              static_cast<double>(bytes) / (1024 * 1024), resolved_ms, since_ms(installing));
  return resolved_ms < kResolutionLimitMs ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--launcher-side") return run_launcher_side(argv[2]);
  testing::FakeHttpsServer server;
  testing::serve_mod_sets(server);
  testing::TempDir dir;
  std::string connect_to;
  for (const std::string& route : server.connect_to()) connect_to += (connect_to.empty() ? "" : ",") + route;
  std::vector<std::string> environment{"ZENVARLAUNCHER_TEST_CONNECT_TO=" + connect_to,
                                       "ZENVARLAUNCHER_TEST_CA_FILE=" + server.ca_file().string()};
  for (char** variable = environ; *variable != nullptr; ++variable) environment.emplace_back(*variable);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string mode = "--launcher-side";
  std::string data = dir.path().string();
  char* child_argv[] = {self.data(), mode.data(), data.data(), nullptr};
  pid_t child = 0;
  if (::posix_spawn(&child, self.c_str(), nullptr, nullptr, child_argv, envp.data()) != 0) return 1;
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  std::printf("launcher side peak resident memory: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  return usage.ru_maxrss < kMemoryLimitKiB ? 0 : 3;
}
