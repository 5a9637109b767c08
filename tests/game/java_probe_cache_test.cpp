#include "game/java_probe_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/java_detection.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

// A Java stand-in that reports the major and counts its runs, one line each, in `runs`.
void write_counting_java(const fs::path& path, const fs::path& runs, const std::string& major) {
  testing::write_file(path, "#!/bin/sh\necho run >> '" + runs.string() + "'\necho 'openjdk version \"" + major +
                                "\"' >&2\n");
  fs::permissions(path, fs::perms::owner_all);
}

std::size_t lines_in(const fs::path& file) {
  if (!fs::exists(file)) return 0;
  const std::string text = testing::read_file_text(file);
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(JavaProbeCache, AnUnchangedProgramIsProbedOnceAndAChangedOneAgain) {
  TempDir dir;
  const fs::path data = dir / "data";
  const fs::path java = dir / "jdk" / "bin" / "java";
  const fs::path runs = dir / "runs";
  write_counting_java(java, runs, "17.0.2");

  EXPECT_EQ(probe_java_version_cached(data, java), 17u);
  EXPECT_EQ(probe_java_version_cached(data, java), 17u);
  EXPECT_EQ(lines_in(runs), 1u);

  // Reached through a link, by its bare name on the search path: the same file, no new run.
  fs::create_directories(dir / "path");
  fs::create_symlink(java, dir / "path" / "java");
  {
    ScopedEnv path("PATH", (dir / "path").string());
    EXPECT_EQ(probe_java_version_cached(data, "java"), 17u);
  }
  EXPECT_EQ(lines_in(runs), 1u);

  // Replaced by another Java (a new file, as an upgrade writes it): probed anew.
  fs::remove(java);
  write_counting_java(java, runs, "21");
  EXPECT_EQ(probe_java_version_cached(data, java), 21u);
  EXPECT_EQ(probe_java_version_cached(data, java), 21u);
  EXPECT_EQ(lines_in(runs), 2u);

  // Changed in place, same size: the new time decides.
  write_counting_java(java, runs, "11");
  fs::last_write_time(java, fs::last_write_time(java) + std::chrono::seconds(3));
  EXPECT_EQ(probe_java_version_cached(data, java), 11u);
  EXPECT_EQ(lines_in(runs), 3u);
}

TEST(JavaProbeCache, FailuresAreNotRememberedAndABrokenCacheIsIgnored) {
  TempDir dir;
  const fs::path data = dir / "data";
  const fs::path java = dir / "java";
  const fs::path runs = dir / "runs";
  testing::write_file(java, "#!/bin/sh\necho run >> '" + runs.string() + "'\nexit 1\n");
  fs::permissions(java, fs::perms::owner_all);
  EXPECT_FALSE(probe_java_version_cached(data, java));
  EXPECT_FALSE(probe_java_version_cached(data, java));
  EXPECT_EQ(lines_in(runs), 2u);
  EXPECT_FALSE(fs::exists(java_probes_file(data)));

  testing::write_file(java_probes_file(data), "{\"version\":1,\"programs\":[{");
  fs::remove(java);
  write_counting_java(java, runs, "17");
  EXPECT_EQ(probe_java_version_cached(data, java), 17u);
  EXPECT_EQ(probe_java_version_cached(data, java), 17u);
  EXPECT_EQ(lines_in(runs), 3u);
}

}  // namespace
}  // namespace zenvar
