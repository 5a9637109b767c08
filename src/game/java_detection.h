#pragma once

// Finding a Java program of exactly the major version a game version needs. Every candidate is
// run with "-version" and judged by what it prints; a file's presence alone never counts.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "records/java_status.h"

namespace zenvar {

// How long a Java may take to answer "-version" before it is killed and the probe fails.
inline constexpr std::chrono::milliseconds kJavaProbeLimit = std::chrono::seconds(15);

// The Java program inside a runtime folder.
inline constexpr std::string_view kJavaProgram = "bin/java";

// The places searched after the launcher's own runtimes, JAVA_HOME and the search path.
struct JavaSearchPlaces {
  // Folders whose sub-folders are Java installations, each holding "bin/java" (Debian and
  // Ubuntu install every JDK and JRE below /usr/lib/jvm). Sub-folders are tried by name.
  std::vector<std::filesystem::path> system_folders{std::filesystem::path("/usr/lib/jvm")};
};

// Runs the program with the single argument "-version" and reads the major version from
// what it printed (standard error, then standard output): "openjdk version" or "java version",
// a double quote, then either "1." and the major (the legacy numbering, 1.8.0_381 is 8) or the
// major itself (17.0.2 is 17). A bare program name is looked up on the search path. Fails with
// "Java çalıştırılamadı" (the cause says why) when it cannot be run or has not ended within
// `limit` (it is then killed), "Java sürüm kontrolü başarısız." when it does not exit with 0,
// "Java sürümü belirlenemedi" without a version line, and "Java sürümü geçersiz" when the
// number does not fit in 32 bits.
Result<std::uint32_t> probe_java_version(const std::filesystem::path& program,
                                         std::chrono::milliseconds limit = kJavaProbeLimit);

// The Java for a required major version. A custom path (the settings' `java_path`, white space
// at both ends removed) alone decides when it is not empty. Otherwise the first program of
// exactly that major wins, from: the launcher's runtimes (`scan_runtimes`), `JAVA_HOME`/bin/java,
// "java" on the search path (the status then carries the full path where it was found, links
// not followed), and the system folders. Any other major is never taken instead. A candidate's probe is answered from the data
// folder's cache of probes while its program file is unchanged (java_probe_cache.h).
JavaStatus find_java(const std::filesystem::path& data_dir, std::string_view custom_path, std::uint32_t major,
                     const JavaSearchPlaces& places = {});

// The program that `find_java` finds, or an error whose message is its reason followed by
// " Java yönetimi bölümünü kullanın; izniniz olmadan Java indirilmez.". Nothing is installed.
Result<std::filesystem::path> resolve_java(const std::filesystem::path& data_dir, std::string_view custom_path,
                                           std::uint32_t major, const JavaSearchPlaces& places = {});

// A runtime of that major in `runtimes/<major>` of the data folder: "bin/java" at most two
// folders below the major folder (the installer puts it exactly there), tried from the major
// folder itself down, entries by name, and probed. Unreadable folders are skipped silently.
std::optional<std::filesystem::path> scan_runtimes(const std::filesystem::path& data_dir, std::uint32_t major);

// The "bin/java" regular file of the first entry of the folder (by name) that holds one; the
// folder itself is not tested. Nothing when the folder cannot be listed.
std::optional<std::filesystem::path> find_java_exe(const std::filesystem::path& folder);

}  // namespace zenvar
