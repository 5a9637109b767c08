#include "app/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/test_modes.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

struct Case {
  std::vector<std::string> arguments;
  std::optional<TestMode> mode;  // the expected mode when `error` is empty
  std::string error;             // the expected full error text
};

void expect_reads(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += "[" + argument + "]";
    SCOPED_TRACE(shown);
    const auto read = read_command_line(c.arguments);
    if (c.error.empty()) {
      ASSERT_TRUE(read) << read.error().text();
      EXPECT_EQ(*read, c.mode);
    } else {
      ASSERT_FALSE(read) << "read a mode";
      EXPECT_EQ(read.error().text(), c.error);
    }
  }
}

const std::string kLaunchUsage = "Kullanım: --smoke-launch <Minecraft> [--fabric [loader-sürümü]]";
const std::string kBadLaunchVersion = "Sürüm kimliği geçersiz.";
const std::string kBadId = "Fabric sürüm kimliği geçersiz.";
const std::string kBadLoader = "Yükleyici fabric, quilt, neoforge, forge veya optifine olmalı.";
const std::string kUnknown = "Bilinmeyen komut satırı seçeneği.";

TEST(CommandLine, OptionsAreMatchedExactly) {
  expect_reads({
      {{}, std::nullopt, ""},
      {{"--smoke-zclient"}, ZClientLaunch{}, ""},
      {{"--smoke-zclient", "26.3"}, {}, kUnknown},
      {{"--SMOKE-LAUNCH", "1.21"}, {}, kUnknown},
      {{"--smoke-launch=1.21"}, {}, kUnknown},
      {{"smoke-launch", "1.21"}, {}, kUnknown},
      {{""}, {}, kUnknown},
      // The help and the version are read before the modes (read_information_request); beside
      // another argument they are unknown options like any other.
      {{"--help", "--smoke-zclient"}, {}, kUnknown},
      {{"--version", "1"}, {}, kUnknown},
      {{"-h", "-h"}, {}, kUnknown},
      {{"--HELP"}, {}, kUnknown},
  });
}

// The argument that makes a command line unknown is the one the second line of the refusal names:
// the first when it names nothing, else the one after an option that takes none.
TEST(CommandLine, TheUnknownArgumentIsNamedOnTheRefusalsSecondLine) {
  using Named = std::optional<std::string>;
  const std::pair<std::vector<std::string>, Named> cases[] = {
      {{}, std::nullopt},
      {{"--Smoke-Launch", "1.21.4"}, "--Smoke-Launch"},
      {{"--smoke-launch=1.21"}, "--smoke-launch=1.21"},
      {{""}, ""},
      {{"--smoke-zclient", "26.3"}, "26.3"},
      {{"--help", "--smoke-zclient"}, "--smoke-zclient"},
      {{"-h", "-h"}, "-h"},
      {{"--smoke-zclient"}, std::nullopt},
      {{"--smoke-launch"}, std::nullopt},  // its own check tells what is missing
      {{"--install-java", "x"}, std::nullopt},
  };
  for (const auto& [arguments, named] : cases) {
    SCOPED_TRACE(arguments.empty() ? "(none)" : arguments.front());
    EXPECT_EQ(unknown_argument(arguments), named);
    // Exactly the command lines refused as unknown name an argument.
    const auto read = read_command_line(arguments);
    EXPECT_EQ(!read && read.error().text() == kUnknown, named.has_value());
  }

  const std::string tail = "\". Kullanılabilen seçenekleri zenvarlauncher --help listeler.";
  EXPECT_EQ(unknown_argument_line("--Smoke-Launch"), "Bilinmeyen: \"--Smoke-Launch" + tail);
  // What the terminal would take for its own (an escape sequence, a line break) or cannot show
  // comes as U+FFFD, and a long argument is cut.
  EXPECT_EQ(unknown_argument_line("a\x1b[31mb\nc\xff"), "Bilinmeyen: \"a\uFFFD[31mb\uFFFDc\uFFFD" + tail);
  EXPECT_EQ(unknown_argument_line(std::string(200, 'x')), "Bilinmeyen: \"" + std::string(80, 'x') + "…" + tail);
  // Blanks at its ends are marked (a translation's value never starts or ends with one), those
  // inside stay; an empty argument is told in words.
  EXPECT_EQ(unknown_argument_line(" \u3000--a b\u00A0"), "Bilinmeyen: \"\u2423\u2423--a b\u2423" + tail);
  EXPECT_EQ(unknown_argument_line("   "), "Bilinmeyen: \"\u2423\u2423\u2423" + tail);
  EXPECT_EQ(unknown_argument_line(""),
            "Bilinmeyen: boş bir seçenek. Kullanılabilen seçenekleri zenvarlauncher --help listeler.");
}

TEST(CommandLine, HelpAndVersionOnlyAlone) {
  using Information = std::optional<ProgramInformation>;
  const std::pair<std::vector<std::string>, Information> cases[] = {
      {{"--help"}, ProgramInformation::Help},
      {{"-h"}, ProgramInformation::Help},
      {{"--version"}, ProgramInformation::Version},
      {{}, std::nullopt},
      {{"--help", "--version"}, std::nullopt},
      {{"--smoke-zclient", "--help"}, std::nullopt},
      {{"-help"}, std::nullopt},
      {{"--Version"}, std::nullopt},
      {{"-v"}, std::nullopt},
  };
  for (const auto& [arguments, information] : cases) {
    EXPECT_EQ(read_information_request(arguments), information) << (arguments.empty() ? "" : arguments.front());
  }
}

TEST(CommandLine, SmokeLaunch) {
  const std::string long_version(64, '9');
  expect_reads({
      {{"--smoke-launch"}, {}, "Minecraft sürümünü belirtin."},
      {{"--smoke-launch", "1.21.4"}, VanillaLaunch{"1.21.4"}, ""},
      {{"--smoke-launch", long_version}, VanillaLaunch{long_version}, ""},
      {{"--smoke-launch", long_version + "9"}, {}, kBadLaunchVersion},
      {{"--smoke-launch", "1.21+build"}, {}, kBadLaunchVersion},
      {{"--smoke-launch", "1.21/x"}, {}, kBadLaunchVersion},
      {{"--smoke-launch", "1.21 "}, {}, kBadLaunchVersion},
      {{"--smoke-launch", "."}, {}, "Geçersiz indirme yolu"},
      {{"--smoke-launch", ".."}, {}, "Geçersiz indirme yolu"},
      {{"--smoke-launch", "..."}, VanillaLaunch{"..."}, ""},
      // The version is checked before the shape of what follows it.
      {{"--smoke-launch", "1.21+x", "--bogus"}, {}, kBadLaunchVersion},
      {{"--smoke-launch", "1.21", "--fabric"}, FabricLaunch{"1.21", std::nullopt}, ""},
      {{"--smoke-launch", "1.21", "--fabric", "0.16.9+build"}, FabricLaunch{"1.21", "0.16.9+build"}, ""},
      {{"--smoke-launch", "1.21", "--fabric", ".."}, {}, kBadId},
      {{"--smoke-launch", "1.21", "--fabric", std::string(101, 'a')}, {}, kBadId},
      {{"--smoke-launch", "1.21", "--Fabric"}, {}, kLaunchUsage},
      {{"--smoke-launch", "1.21", "--quilt", "0.1"}, {}, kLaunchUsage},
      {{"--smoke-launch", "1.21", "--fabric", "0.16", "extra"}, {}, kLaunchUsage},
      {{"--smoke-launch", "1.21", "--fabric", "..", "extra"}, {}, kLaunchUsage},
  });
}

TEST(CommandLine, SmokeInstallAndSmokeLoader) {
  expect_reads({
      {{"--smoke-install", "1.21"}, {}, "Kullanım: --smoke-install <Minecraft> <yükleyici> [sürüm]"},
      {{"--smoke-loader", "1.21", "fabric", "0.16", "x"},
       {},
       "Kullanım: --smoke-loader <Minecraft> <yükleyici> [sürüm]"},
      {{"--smoke-install", "1.21", "fabric"}, LoaderTest{"1.21", Loader::Fabric, std::nullopt, true}, ""},
      {{"--smoke-loader", "1.21", "quilt", "0.27.1"}, LoaderTest{"1.21", Loader::Quilt, "0.27.1", false}, ""},
      {{"--smoke-install", "1.20.1", "neoforge"}, LoaderTest{"1.20.1", Loader::NeoForge, std::nullopt, true}, ""},
      {{"--smoke-install", "1.20.1", "forge", "47.3.0"}, LoaderTest{"1.20.1", Loader::Forge, "47.3.0", true}, ""},
      {{"--smoke-loader", "1.21", "optifine", "HD_U_J1+pre9"},
       LoaderTest{"1.21", Loader::OptiFine, "HD_U_J1+pre9", false},
       ""},
      // "+" is allowed here, unlike in --smoke-launch.
      {{"--smoke-install", "1.21+x", "fabric"}, LoaderTest{"1.21+x", Loader::Fabric, std::nullopt, true}, ""},
      {{"--smoke-install", "..", "fabric"}, {}, kBadId},
      {{"--smoke-install", "", "fabric"}, {}, kBadId},
      {{"--smoke-install", "1.21", "fabric", "0/1"}, {}, kBadId},
      // The two ids are checked before the loader's name.
      {{"--smoke-install", "1.21", "paper", "."}, {}, kBadId},
      {{"--smoke-install", "1.21", "Fabric"}, {}, kBadLoader},
      {{"--smoke-install", "1.21", "vanilla"}, {}, kBadLoader},
  });
}

TEST(CommandLine, InstallJava) {
  const std::string out_of_range = "Java sürümü geçersiz.";
  const std::string not_a_number = "Java sürümü 8 ile 99 arasında bir sayı olmalı.";
  expect_reads({
      {{"--install-java"}, {}, "Java sürümünü belirtin."},
      {{"--install-java", "17", "21"}, {}, "Java sürümünü belirtin."},
      {{"--install-java", "21"}, JavaSetup{21}, ""},
      {{"--install-java", "+21"}, JavaSetup{21}, ""},
      {{"--install-java", "0021"}, JavaSetup{21}, ""},
      {{"--install-java", "8"}, JavaSetup{8}, ""},
      {{"--install-java", "99"}, JavaSetup{99}, ""},
      {{"--install-java", "7"}, {}, out_of_range},
      {{"--install-java", "100"}, {}, out_of_range},
      {{"--install-java", "4294967295"}, {}, out_of_range},
      // Past 32 bits is past the range too, however many digits follow.
      {{"--install-java", "4294967296"}, {}, out_of_range},
      {{"--install-java", "4294967317"}, {}, out_of_range},
      {{"--install-java", "99999999999999999999999999"}, {}, out_of_range},
      {{"--install-java", "18446744073709551637"}, {}, out_of_range},  // 2^64 + 21
      // Anything but digits after an optional "+" is no number, in the launcher's own words.
      {{"--install-java", ""}, {}, not_a_number},
      {{"--install-java", "+"}, {}, not_a_number},
      {{"--install-java", "-17"}, {}, not_a_number},
      {{"--install-java", "++17"}, {}, not_a_number},
      {{"--install-java", " 17"}, {}, not_a_number},
      {{"--install-java", "17.0"}, {}, not_a_number},
      {{"--install-java", "99999999999x"}, {}, not_a_number},
      {{"--install-java", "x99999999999"}, {}, not_a_number},
      {{"--install-java", "１７"}, {}, not_a_number},
  });
}

// Running is only reached through a valid mode: without arguments nothing runs, and a rejected
// command line fails before the data folder is looked at.
TEST(ParseCommandLine, RunsNothingWithoutAValidMode) {
  const testing::TempDir temp;
  const testing::ScopedEnv data_dir("ZENVARLAUNCHER_DATA_DIR", (temp / "data").string());

  const auto none = parse_command_line({});
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);

  const std::vector<std::string> arguments{"--smoke-launch"};
  const auto rejected = parse_command_line(arguments);
  ASSERT_FALSE(rejected);
  EXPECT_EQ(rejected.error().text(), "Minecraft sürümünü belirtin.");
  EXPECT_FALSE(std::filesystem::exists(temp / "data"));
}

}  // namespace
}  // namespace zenvar
