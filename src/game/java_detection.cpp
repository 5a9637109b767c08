/*
 * Finds a Java program of exactly the major version asked for, or gives a reason for the player
 * when there is none. The probe runs a program with "-version" and reads the major version from
 * its output; the searches go through the cached form of that probe. A custom path decides alone,
 * whether it works or not. Without one, the launcher's own runtimes are tried first, then
 * JAVA_HOME, the search path and the system folders, and the first match wins. resolve_java turns
 * that answer into a path or an error.
 */
#include "game/java_detection.h"

// Must be defined before the header is included: it maps the generic pcre2_ names to the functions
// for 8-bit text.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <fmt/format.h>

#include "foundation/text.h"
#include "game/java_probe_cache.h"
#include "platform/process.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;

// Group 1 is the major version. Compiled without UTF mode: the pattern is plain ASCII, so bytes
// that are not valid UTF-8 can neither match nor stop the search, exactly as if they had been
// decoded to U+FFFD first.
constexpr std::string_view kVersionPattern = R"((?:openjdk|java) version "(?:1\.)?([0-9]+))";

constexpr std::string_view kCannotRun = "Java çalıştırılamadı";
constexpr std::string_view kTimedOut = "Java sürüm kontrolü zaman aşımına uğradı";
constexpr std::string_view kCheckFailed = "Java sürüm kontrolü başarısız.";
constexpr std::string_view kNoVersion = "Java sürümü belirlenemedi";
constexpr std::string_view kBadVersion = "Java sürümü geçersiz";

constexpr std::string_view kCustomUnusable =
    "Seçilen Java çalıştırılamıyor. Java yolunu kontrol edin veya ZenvarLauncher ile kurun.";

// The program looked up on the search path; it is reported by the path where it was found.
constexpr std::string_view kSearchPathJava = "java";

// The digits of the first version line, or nothing.
std::optional<std::string> version_digits(const std::string& text) {
  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  // The owning pointers free the pattern and the match data on every return below.
  const std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kVersionPattern.data()), kVersionPattern.size(), 0, &error_code,
                    &error_offset, nullptr),
      &pcre2_code_free);
  if (!code) return std::nullopt;
  const std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
      pcre2_match_data_create_from_pattern(code.get(), nullptr), &pcre2_match_data_free);
  if (!match) return std::nullopt;
  // The result is one more than the highest group that matched, so 2 means group 1 is set; no
  // match and errors are negative, and this test covers them as well.
  if (pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, match.get(), nullptr) < 2) {
    return std::nullopt;
  }
  // Offsets come in pairs, and the second pair is group 1. In `openjdk version "17.0.2"` it is 17
  // and 19, giving "17"; in `java version "1.8.0"` the "1." is skipped and the pair 16 and 17
  // gives "8".
  const PCRE2_SIZE* groups = pcre2_get_ovector_pointer(match.get());
  return text.substr(groups[2], groups[3] - groups[2]);
}

// The sub-folders of a folder (links to folders included), by name; nothing when it cannot be
// listed, and entries that cannot be read are left out.
std::vector<fs::path> folders_in(const fs::path& folder) {
  std::vector<fs::path> folders;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    // An error code of its own, so that one unreadable entry does not end the loop.
    std::error_code type_error;
    if (it->is_directory(type_error)) folders.push_back(it->path());
  }
  // Makes the order of the search repeatable. It compares text and not versions, so "jdk-11" comes
  // before "jdk-8".
  std::ranges::sort(folders);
  return folders;
}

bool is_plain_file(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// A failed probe counts as no match, so a broken installation only moves the search on to the next
// candidate.
bool probes_as(const fs::path& data_dir, const fs::path& program, std::uint32_t major) {
  auto found = probe_java_version_cached(data_dir, program);
  return found && *found == major;
}

// The sources tried after the launcher's runtimes, in order.
std::vector<fs::path> environment_candidates(const JavaSearchPlaces& places) {
  std::vector<fs::path> candidates;
  // An empty JAVA_HOME names no folder.
  if (const char* java_home = std::getenv("JAVA_HOME"); java_home != nullptr && *java_home != '\0') {
    // Added without looking at the disk; find_java's probe decides whether it can be used.
    candidates.push_back(fs::path(java_home) / kJavaProgram);
  }
  // The player reads where the Java that runs the game is: the full path, never the bare name.
  if (auto found = platform::program_to_run(fs::path(kSearchPathJava))) candidates.push_back(std::move(*found));
  for (const fs::path& system_folder : places.system_folders) {
    for (const fs::path& installation : folders_in(system_folder)) {
      fs::path program = installation / kJavaProgram;
      if (is_plain_file(program)) candidates.push_back(std::move(program));
    }
  }
  return candidates;
}

}  // namespace

Result<std::uint32_t> probe_java_version(const fs::path& program, std::chrono::milliseconds limit) {
  auto run = platform::run_captured(platform::ChildCommand{.program = program, .arguments = {"-version"}}, limit);
  if (!run) return fail(std::string(kCannotRun), run.error());
  // The outer result tells whether the run worked at all; an empty value inside it means the time
  // limit passed.
  if (!*run) return fail(std::string(kCannotRun), Error(std::string(kTimedOut)));
  const platform::CapturedRun& finished = **run;
  if (!finished.exit.success()) return fail(std::string(kCheckFailed));

  // Java prints its version to standard error, so that text goes first and wins if both streams
  // hold a version line.
  const std::optional<std::string> digits = version_digits(finished.standard_error + finished.standard_output);
  if (!digits) return fail(std::string(kNoVersion));
  std::uint32_t major = 0;
  const std::from_chars_result parsed = std::from_chars(digits->data(), digits->data() + digits->size(), major);
  // The text is digits only, so the one possible failure is a number too large for 32 bits, such
  // as 4294967296.
  if (parsed.ec != std::errc()) {
    return fail(std::string(kBadVersion), Error::from_error_code(std::make_error_code(parsed.ec)));
  }
  return major;
}

JavaStatus find_java(const fs::path& data_dir, std::string_view custom_path, std::uint32_t major,
                     const JavaSearchPlaces& places) {
  const std::string_view custom = trim_unicode_whitespace(custom_path);
  // A path of nothing but whitespace counts as not set, and the search below runs.
  if (!custom.empty()) {
    const fs::path program(custom);
    auto found = probe_java_version_cached(data_dir, program);
    // There is no falling back from a custom path: the player hears that the choice does not work
    // instead of silently getting another Java.
    if (!found) return JavaMissing{major, std::string(kCustomUnusable)};
    // A newer Java is refused as well: 21 does not serve where 17 is required.
    if (*found != major) {
      return JavaMissing{major, fmt::format("Seçtiğiniz Java {}; bu Minecraft sürümü Java {} gerektiriyor.", *found, major)};
    }
    return JavaReady{major, program};
  }

  if (auto runtime = scan_runtimes(data_dir, major)) return JavaReady{major, std::move(*runtime)};
  // The candidates are gathered first but probed one at a time, so no further program is probed
  // after the first match.
  for (fs::path& candidate : environment_candidates(places)) {
    if (probes_as(data_dir, candidate, major)) return JavaReady{major, std::move(candidate)};
  }
  return JavaMissing{major, fmt::format("Uyumlu Java {} bulunamadı. Nasıl kurmak istediğinizi seçin.", major)};
}

Result<fs::path> resolve_java(const fs::path& data_dir, std::string_view custom_path, std::uint32_t major,
                              const JavaSearchPlaces& places) {
  JavaStatus status = find_java(data_dir, custom_path, major, places);
  if (auto* ready = std::get_if<JavaReady>(&status)) return std::move(ready->path);
  // The reasons find_java gives end in a full stop, so the advice follows as a sentence of its
  // own.
  return fail(fmt::format("{} Java yönetimi bölümünü kullanın; izniniz olmadan Java indirilmez.", std::get<JavaMissing>(status).reason));
}

std::optional<fs::path> scan_runtimes(const fs::path& data_dir, std::uint32_t major) {
  const fs::path root = data_dir / "runtimes" / std::to_string(major);
  // Looks at most two levels below the root, each folder before its own sub-folders: for major 17
  // that is runtimes/17, then runtimes/17/a, runtimes/17/a/x, runtimes/17/b.
  std::vector<fs::path> candidates{root};
  for (const fs::path& entry : folders_in(root)) {
    candidates.push_back(entry);
    std::ranges::move(folders_in(entry), std::back_inserter(candidates));
  }
  for (const fs::path& candidate : candidates) {
    fs::path program = candidate / kJavaProgram;
    // The file test comes first to spare a probe for folders without Java. The version is still
    // probed, because the folder's name does not prove it.
    if (is_plain_file(program) && probes_as(data_dir, program, major)) return program;
  }
  return std::nullopt;
}

// Looks only in the direct children of the folder, not in the folder itself, and takes the first
// by name without probing its version. Children that are not folders need no filter: no program is
// found beneath them.
std::optional<fs::path> find_java_exe(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(it->path());
  }
  std::ranges::sort(entries);
  for (const fs::path& entry : entries) {
    fs::path program = entry / kJavaProgram;
    if (is_plain_file(program)) return program;
  }
  return std::nullopt;
}

}  // namespace zenvar
