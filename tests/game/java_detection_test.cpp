/*
 * Checks how the launcher asks a Java program for its major version and how it chooses a Java for
 * a game version. Small shell scripts play the Java programs, so a test decides what is printed,
 * on which stream and with which exit status. The search tests build on the probe: a candidate
 * counts only if running it reports the required major, whatever its folder is called. Their
 * fixture replaces the environment and the system folders, so a Java on the test machine cannot
 * change a result.
 */
#include "game/java_detection.h"

#include <sys/syscall.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/required_tools.h"
#include "support/syscall_refusal.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

// A stand-in for a Java program: a shell script with this body.
void write_program(const fs::path& path, const std::string& body) {
  testing::write_file(path, "#!/bin/sh\n" + body + "\n");
  // These replace the file's mode as a whole; without the execute bit the probe could not start
  // the script.
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// A Java that reports its version the way OpenJDK does: on standard error.
void write_java(const fs::path& path, std::uint32_t major) {
  write_program(path, "echo 'openjdk version \"" + std::to_string(major) +
                          ".0.2\" 2022-01-18' >&2\necho 'OpenJDK Runtime Environment' >&2");
}

// The expected value is a whole Result, so one table holds both majors and exact errors.
struct ProbeCase {
  std::string name;
  std::string body;
  Result<std::uint32_t> expected;
};

TEST(ProbeJavaVersion, ReadsTheMajorFromTheFirstVersionLine) {
  // A leading 1 is skipped, so 1.8.0_381 gives 8, while 11.0.2 stays 11. When both streams name a
  // version, standard error wins: 21 on output and 11 on error give 11. The number 4294967296 is
  // one more than 32 bits can hold and is an error rather than wrapping to 0. A version printed
  // before a failing exit does not count.
  const std::vector<ProbeCase> cases{
      {"openjdk on standard error", R"(echo 'openjdk version "17.0.2" 2022-01-18' >&2)", 17u},
      {"legacy numbering", R"(echo 'java version "1.8.0_381"' >&2)", 8u},
      {"a bare major", R"(echo 'openjdk version "21" 2023-09-19' >&2)", 21u},
      {"11 is not read as legacy", R"(echo 'openjdk version "11.0.2"' >&2)", 11u},
      {"standard output alone", R"(echo 'openjdk version "17.0.9"')", 17u},
      {"standard error comes first", R"(echo 'openjdk version "21"'; echo 'java version "11"' >&2)", 11u},
      {"anywhere in a line, after bytes that are not UTF-8",
       R"(printf '\377\376 Picked up: openjdk version "17"' >&2)", 17u},
      {"no version line", R"(echo 'OpenJDK Runtime Environment (build 17.0.2+8)' >&2)",
       fail("Java sürümü belirlenemedi")},
      {"matching is case-sensitive", R"(echo 'OpenJDK version "17"' >&2)", fail("Java sürümü belirlenemedi")},
      {"a major beyond 32 bits", R"(echo 'openjdk version "4294967296"' >&2)",
       fail("Java sürümü geçersiz", Error("Numerical result out of range"))},
      {"a failing exit with a version", "echo 'openjdk version \"17.0.2\"' >&2\nexit 1",
       fail("Java sürüm kontrolü başarısız.")},
      {"ended by a signal", "kill -KILL $$", fail("Java sürüm kontrolü başarısız.")},
  };
  for (const ProbeCase& c : cases) {
    TempDir dir;
    write_program(dir / "java", c.body);
    EXPECT_EQ(probe_java_version(dir / "java"), c.expected) << c.name;
  }
}

TEST(ProbeJavaVersion, WorksWherePidfdOpenIsRefused) {
  // In this style the test binary is started afresh for the child, so the refused system call
  // affects that child alone and not the tests that follow.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  write_java(dir / "java", 17);
  // The exit codes keep the outcomes apart: 2 means the refusal could not be set up, 1 that the
  // probe gave a wrong answer, 0 that it read 17 without pidfd_open.
  EXPECT_EXIT(
      {
        if (!testing::refuse_syscalls({{SYS_pidfd_open, ENOSYS, {}}})) std::_Exit(2);
        std::exit(probe_java_version(dir / "java") == 17u ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ProbeJavaVersion, PassesTheSingleArgumentVersion) {
  TempDir dir;
  // With any other arguments the chain stops early, so nothing is printed and the script exits
  // with a failure.
  write_program(dir / "java", R"([ "$#" = 1 ] && [ "$1" = -version ] && echo 'openjdk version "17"' >&2)");
  EXPECT_EQ(probe_java_version(dir / "java"), 17u);
}

TEST(ProbeJavaVersion, AProgramThatCannotRunCarriesTheSystemText) {
  TempDir dir;
  EXPECT_EQ(probe_java_version(dir / "absent").error().text(), "Java çalıştırılamadı: No such file or directory");
  // Written without the execute bits that write_program sets, so starting it fails for lack of
  // permission and not because of its content.
  testing::write_file(dir / "not-a-program", "data");
  EXPECT_EQ(probe_java_version(dir / "not-a-program").error().text(), "Java çalıştırılamadı: Erişim izni yok.");
}

TEST(ProbeJavaVersion, AJavaThatHangsIsKilledAtTheLimit) {
  TempDir dir;
  // The version is out before the hang, so the test also shows that it is not accepted from a
  // program that had to be killed. With exec, the sleep takes over the shell's process instead of
  // running as its child.
  write_program(dir / "java", "echo 'openjdk version \"17\"' >&2\nexec /bin/sleep 60");
  const auto started = std::chrono::steady_clock::now();
  auto probed = probe_java_version(dir / "java", std::chrono::milliseconds(200));
  // Ten seconds leaves a slow machine ample room over the 200 ms limit, yet is far below the 60
  // seconds a probe that waited would take.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  ASSERT_FALSE(probed);
  EXPECT_EQ(probed.error().text(), "Java çalıştırılamadı: Java sürüm kontrolü zaman aşımına uğradı");
}

TEST(ProbeJavaVersion, TheSystemJava) {
  ZENVAR_REQUIRE_JDK();
  auto probed = probe_java_version("/usr/bin/java");
  ASSERT_TRUE(probed) << probed.error().text();
  // Only a lower bound, because the installed major depends on the machine.
  EXPECT_GE(*probed, 8u);
}

// A data folder, an empty search path, no JAVA_HOME and a system folder of the test's own, so
// that only what a test puts there can be found.
class FindJavaTest : public ::testing::Test {
 protected:
  FindJavaTest() { fs::create_directories(dir_ / "path"); }

  fs::path data() const { return dir_ / "data"; }
  // The folder number and the major that the program reports are separate, so tests can file a
  // Java under the wrong number. For example, runtime(17, "a/jdk") is
  // data/runtimes/17/a/jdk/bin/java.
  fs::path runtime(std::uint32_t folder, const fs::path& below) const {
    return data() / "runtimes" / std::to_string(folder) / below / "bin" / "java";
  }
  JavaStatus find(std::string_view custom, std::uint32_t major) const { return find_java(data(), custom, major, places_); }

  // Must stay the first member, because the environment and the search places below are built from
  // its path.
  TempDir dir_;
  ScopedEnv path_{"PATH", (dir_ / "path").string()};
  ScopedEnv java_home_{"JAVA_HOME", std::nullopt};
  JavaSearchPlaces places_{{dir_ / "jvm"}};
};

TEST_F(FindJavaTest, ACustomPathAloneDecides) {
  // A fitting runtime is in place from the start, so the failures below show that a bad custom
  // path does not fall back to it.
  write_java(runtime(17, "a/jdk"), 17);
  write_java(dir_ / "custom" / "java21", 21);
  write_java(dir_ / "custom" / "java17", 17);

  EXPECT_EQ(find((dir_ / "custom" / "java21").string(), 17),
            JavaStatus(JavaMissing{17, "Seçtiğiniz Java 21; bu Minecraft sürümü Java 17 gerektiriyor."}));
  EXPECT_EQ(find((dir_ / "custom" / "absent").string(), 17),
            JavaStatus(JavaMissing{17, "Seçilen Java çalıştırılamıyor. Java yolunu kontrol edin veya ZenvarLauncher ile "
                                       "kurun."}));
  const std::string custom = (dir_ / "custom" / "java17").string();
  // The white space around the path is trimmed, and the status carries the trimmed path.
  EXPECT_EQ(find(" \t" + custom + "\n ", 17), JavaStatus(JavaReady{17, custom}));
  // A path of white space only is no custom path.
  EXPECT_EQ(find(" \t ", 17), JavaStatus(JavaReady{17, runtime(17, "a/jdk")}));
}

TEST_F(FindJavaTest, TheLauncherRuntimesAreSearchedUpToTwoFoldersBelowTheMajorFolder) {
  // The right major in the wrong folder: a search for 17 does not look under 21.
  write_java(runtime(21, "x/jdk-17"), 17);
  // Three folders below the major folder, one too deep to be found.
  write_java(runtime(17, "x/y/jdk-17"), 17);
  EXPECT_EQ(scan_runtimes(data(), 17), std::nullopt);

  write_java(runtime(17, "b/jdk"), 17);
  // First by name, but it reports 11 although it is filed under 17, so the search has to go on
  // past it.
  write_java(runtime(17, "a/jdk"), 11);
  write_java(runtime(17, "c"), 17);
  // Entries by name, each followed by its own sub-folders: a/jdk (another major), then b, b/jdk.
  EXPECT_EQ(scan_runtimes(data(), 17), runtime(17, "b/jdk"));

  // An empty middle part puts the program in the major folder itself, which is looked at before
  // the folders below it.
  write_java(runtime(17, ""), 17);
  EXPECT_EQ(scan_runtimes(data(), 17), runtime(17, ""));
  EXPECT_EQ(find("", 17), JavaStatus(JavaReady{17, runtime(17, "")}));
}

// The sources are added from the last tried to the first, so each new one must take over from the
// one found before it.
TEST_F(FindJavaTest, SourcesAreTriedInOrderAndOnlyTheRequiredMajorCounts) {
  const JavaStatus not_found = JavaMissing{17, "Uyumlu Java 17 bulunamadı. Nasıl kurmak istediğinizi seçin."};
  EXPECT_EQ(find("", 17), not_found);

  write_java(dir_ / "jvm" / "b-java-17" / "bin" / "java", 17);
  // Sorts ahead of b-java-17, so finding 17 shows that a non-matching entry is passed over rather
  // than ending the search.
  write_java(dir_ / "jvm" / "a-java-21" / "bin" / "java", 21);
  EXPECT_EQ(find("", 17), JavaStatus(JavaReady{17, dir_ / "jvm" / "b-java-17" / "bin" / "java"}));
  EXPECT_EQ(find("", 21), JavaStatus(JavaReady{21, dir_ / "jvm" / "a-java-21" / "bin" / "java"}));
  EXPECT_EQ(find("", 11), JavaStatus(JavaMissing{11, "Uyumlu Java 11 bulunamadı. Nasıl kurmak istediğinizi seçin."}));

  // The search path before the system folders, reported by the full path where it was found.
  write_java(dir_ / "path" / "java", 17);
  EXPECT_EQ(find("", 17), JavaStatus(JavaReady{17, dir_ / "path" / "java"}));

  // JAVA_HOME before the search path, unless it holds another major.
  write_java(dir_ / "home8" / "bin" / "java", 8);
  write_java(dir_ / "home17" / "bin" / "java", 17);
  {
    // Overrides the fixture's unset JAVA_HOME for this block only.
    ScopedEnv home("JAVA_HOME", (dir_ / "home8").string());
    EXPECT_EQ(find("", 17), JavaStatus(JavaReady{17, dir_ / "path" / "java"}));
  }
  {
    ScopedEnv home("JAVA_HOME", (dir_ / "home17").string());
    EXPECT_EQ(find("", 17), JavaStatus(JavaReady{17, dir_ / "home17" / "bin" / "java"}));
    // The launcher's own runtimes come first of all.
    write_java(runtime(17, "r/jdk"), 17);
    EXPECT_EQ(find("", 17), JavaStatus(JavaReady{17, runtime(17, "r/jdk")}));
  }
}

TEST_F(FindJavaTest, ResolveJavaGivesThePathOrTheReasonWithTheAdvice) {
  // The reason is the one find_java gives, followed by the same advice whether no Java was found
  // or the chosen one does not fit.
  EXPECT_EQ(resolve_java(data(), "", 17, places_).error().text(),
            "Uyumlu Java 17 bulunamadı. Nasıl kurmak istediğinizi seçin. Java yönetimi bölümünü kullanın; izniniz "
            "olmadan Java indirilmez.");
  write_java(dir_ / "custom" / "java", 21);
  EXPECT_EQ(resolve_java(data(), (dir_ / "custom" / "java").string(), 17, places_).error().text(),
            "Seçtiğiniz Java 21; bu Minecraft sürümü Java 17 gerektiriyor. Java yönetimi bölümünü kullanın; izniniz "
            "olmadan Java indirilmez.");
  write_java(runtime(17, "a/jdk"), 17);
  EXPECT_EQ(resolve_java(data(), "", 17, places_), runtime(17, "a/jdk"));
}

TEST(FindJavaExe, TheFirstEntryByNameThatHoldsTheProgram) {
  TempDir dir;
  write_java(dir / "bin" / "java", 17);  // the folder itself is not tested
  // Writing a file below it makes a/bin/java a folder, so the entry that sorts first does not
  // qualify.
  testing::write_file(dir / "a" / "bin" / "java" / "not-a-file", "");
  // Written before b, so that the order of creation cannot pass for the order by name.
  write_java(dir / "c" / "bin" / "java", 17);
  write_java(dir / "b" / "bin" / "java", 17);
  EXPECT_EQ(find_java_exe(dir.path()), dir / "b" / "bin" / "java");
  EXPECT_EQ(find_java_exe(dir / "absent"), std::nullopt);
}

}  // namespace
}  // namespace zenvar
