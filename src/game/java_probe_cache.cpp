#include "game/java_probe_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

#include "foundation/files.h"
#include "game/java_detection.h"
#include "platform/process.h"
#include "records/java_probes.h"

namespace zenvar {
namespace {

// Enough for every Java a machine holds; the oldest entries go first.
constexpr std::size_t kMaxRemembered = 32;

// One read-modify-write of the cache file at a time in this process, so that two probes that
// end together both stay remembered.
std::mutex& cache_mutex() {
  static std::mutex mutex;
  return mutex;
}

// The program's resolved path and the identity of its file, or none when it cannot be resolved
// to a regular file.
std::optional<JavaProbe> identity_of(const std::filesystem::path& program) {
  auto to_run = platform::program_to_run(program);
  if (!to_run) return std::nullopt;
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(to_run->c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  struct stat info {};
  if (::stat(resolved.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_mtim.tv_sec < 0) return std::nullopt;
  return JavaProbe{.path = resolved.get(),
                   .device = static_cast<std::uint64_t>(info.st_dev),
                   .inode = static_cast<std::uint64_t>(info.st_ino),
                   .size = static_cast<std::uint64_t>(info.st_size),
                   .modified = static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1'000'000'000U +
                               static_cast<std::uint64_t>(info.st_mtim.tv_nsec),
                   .major = 0};
}

bool same_file(const JavaProbe& a, const JavaProbe& b) {
  return a.path == b.path && a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modified == b.modified;
}

// The cache as it is on disk; a missing or unreadable file is an empty cache.
JavaProbes read_cache(const std::filesystem::path& file) {
  auto text = read_file(file);
  if (!text) return {};
  auto probes = parse_java_probes(*text);
  if (!probes || probes->version != 1) return {};
  return std::move(*probes);
}

void remember(const std::filesystem::path& file, JavaProbe probe) {
  const std::lock_guard lock(cache_mutex());
  JavaProbes probes = read_cache(file);
  std::erase_if(probes.programs, [&](const JavaProbe& known) { return known.path == probe.path; });
  probes.programs.push_back(std::move(probe));
  if (probes.programs.size() > kMaxRemembered) {
    probes.programs.erase(probes.programs.begin(),
                          probes.programs.begin() + static_cast<std::ptrdiff_t>(probes.programs.size() - kMaxRemembered));
  }
  probes.version = 1;
  // A cache that cannot be written only costs a probe at the next start.
  (void)write_atomic(file, serialize_java_probes(probes));
}

}  // namespace

std::filesystem::path java_probes_file(const std::filesystem::path& data_dir) { return data_dir / "java-probes.json"; }

Result<std::uint32_t> probe_java_version_cached(const std::filesystem::path& data_dir,
                                                const std::filesystem::path& program) {
  const std::optional<JavaProbe> identity = identity_of(program);
  if (!identity) return probe_java_version(program);
  const std::filesystem::path file = java_probes_file(data_dir);
  {
    const std::lock_guard lock(cache_mutex());
    const JavaProbes probes = read_cache(file);
    const auto known = std::ranges::find_if(probes.programs, [&](const JavaProbe& p) { return same_file(p, *identity); });
    if (known != probes.programs.end()) return known->major;
  }
  auto major = probe_java_version(program);
  if (!major) return major;
  JavaProbe probe = *identity;
  probe.major = *major;
  remember(file, std::move(probe));
  return major;
}

}  // namespace zenvar
