#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "foundation/files.h"
#include "foundation/text.h"
#include "game/version_ids.h"
#include "texts/native_templates.h"

namespace zenvar {
namespace {

constexpr std::size_t kMaxLaunchVersionBytes = 64;
// Of an unknown argument, as much is shown as a terminal line holds.
constexpr std::size_t kMaxShownArgumentCharacters = 80;
constexpr std::string_view kReplacementCharacter = "\uFFFD";
// A blank at either end of an unknown argument is hard to see between the quotes, and a value
// with one takes no translation of the line: it is shown as U+2423 OPEN BOX, the usual sign of a
// typed space. An empty argument, which fills no value either, is told in words.
constexpr std::string_view kBlankMark = "\u2423";
constexpr std::string_view kEmptyArgumentLine =
    "Bilinmeyen: boş bir seçenek. Kullanılabilen seçenekleri zenvarlauncher --help listeler.";

// The modes that read arguments of their own, and the options that stand alone.
constexpr std::array<std::string_view, 4> kOptionsWithArguments{"--smoke-launch", "--smoke-install", "--smoke-loader",
                                                               "--install-java"};
constexpr std::array<std::string_view, 4> kOptionsAlone{"--smoke-zclient", "--help", "-h", "--version"};

constexpr std::array<std::pair<std::string_view, Loader>, 5> kLoaderNames{{
    {"fabric", Loader::Fabric},
    {"quilt", Loader::Quilt},
    {"neoforge", Loader::NeoForge},
    {"forge", Loader::Forge},
    {"optifine", Loader::OptiFine},
}};

bool is_ascii_alphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The game version of --smoke-launch: stricter than the loader-id rule ("+" is refused), and it
// must name a plain folder.
Status check_launch_version(std::string_view version) {
  const bool allowed_bytes = std::ranges::all_of(
      version, [](char c) { return is_ascii_alphanumeric(c) || c == '-' || c == '.' || c == '_'; });
  if (version.size() > kMaxLaunchVersionBytes || !allowed_bytes) return fail("Sürüm kimliği geçersiz.");
  if (auto joined = safe_join(".", version); !joined) return std::unexpected(joined.error());
  return {};
}

// The Java major version: decimal digits with an optional leading "+". None when the text is
// no such number; a number too large for 32 bits counts as out of range.
std::optional<std::uint64_t> read_major_version(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(c - '0'),
                                    std::uint64_t{std::numeric_limits<std::uint32_t>::max()} + 1);
  }
  return value;
}

Result<std::optional<TestMode>> read_smoke_launch(std::span<const std::string> arguments) {
  if (arguments.size() < 2) return fail("Minecraft sürümünü belirtin.");
  const std::string& minecraft = arguments[1];
  if (auto checked = check_launch_version(minecraft); !checked) return std::unexpected(checked.error());
  if (arguments.size() == 2) return TestMode(VanillaLaunch{minecraft});
  if (arguments[2] == "--fabric") {
    if (arguments.size() == 3) return TestMode(FabricLaunch{minecraft, std::nullopt});
    if (arguments.size() == 4) {
      if (auto checked = check_loader_id(arguments[3]); !checked) return std::unexpected(checked.error());
      return TestMode(FabricLaunch{minecraft, arguments[3]});
    }
  }
  return fail("Kullanım: --smoke-launch <Minecraft> [--fabric [loader-sürümü]]");
}

Result<std::optional<TestMode>> read_loader_test(std::span<const std::string> arguments, bool install_only) {
  if (arguments.size() != 3 && arguments.size() != 4) {
    return fail(fmt::format("Kullanım: {} <Minecraft> <yükleyici> [sürüm]", arguments[0]));
  }
  if (auto checked = check_loader_id(arguments[1]); !checked) return std::unexpected(checked.error());
  std::optional<std::string> loader_version;
  if (arguments.size() == 4) {
    if (auto checked = check_loader_id(arguments[3]); !checked) return std::unexpected(checked.error());
    loader_version = arguments[3];
  }
  const auto named = std::ranges::find(kLoaderNames, std::string_view(arguments[2]),
                                       &std::pair<std::string_view, Loader>::first);
  if (named == kLoaderNames.end()) return fail("Yükleyici fabric, quilt, neoforge, forge veya optifine olmalı.");
  return TestMode(LoaderTest{arguments[1], named->second, std::move(loader_version), install_only});
}

Result<std::optional<TestMode>> read_install_java(std::span<const std::string> arguments) {
  if (arguments.size() != 2) return fail("Java sürümünü belirtin.");
  const auto major = read_major_version(arguments[1]);
  if (!major) return fail("Java sürümü 8 ile 99 arasında bir sayı olmalı.");
  if (*major < 8 || *major > 99) return fail("Java sürümü geçersiz.");
  return TestMode(JavaSetup{static_cast<std::uint32_t>(*major)});
}

}  // namespace

std::optional<ProgramInformation> read_information_request(std::span<const std::string> arguments) {
  if (arguments.size() != 1) return std::nullopt;
  if (arguments[0] == "--help" || arguments[0] == "-h") return ProgramInformation::Help;
  if (arguments[0] == "--version") return ProgramInformation::Version;
  return std::nullopt;
}

std::optional<std::string> unknown_argument(std::span<const std::string> arguments) {
  if (arguments.empty()) return std::nullopt;
  const std::string_view option = arguments[0];
  if (std::ranges::find(kOptionsWithArguments, option) != kOptionsWithArguments.end()) return std::nullopt;
  if (std::ranges::find(kOptionsAlone, option) == kOptionsAlone.end()) return arguments[0];
  if (arguments.size() > 1) return arguments[1];
  // Alone, --help and --version are read before the modes; --smoke-zclient is a mode.
  return option == "--smoke-zclient" ? std::nullopt : std::optional<std::string>(arguments[0]);
}

std::string unknown_argument_line(std::string_view argument) {
  if (argument.empty()) return std::string(kEmptyArgumentLine);
  std::string shown = decode_lossy(argument);
  if (count_scalar_values(shown) > kMaxShownArgumentCharacters) {
    shown = std::string(first_characters(shown, kMaxShownArgumentCharacters)) + "…";
  }
  std::string printable;
  for (const char c : shown) {
    const bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    printable += control ? std::string_view(kReplacementCharacter) : std::string_view(&c, 1);
  }
  return fmt::format("Bilinmeyen: \"{}\". Kullanılabilen seçenekleri zenvarlauncher --help listeler.",
                     with_marked_blank_ends(printable, kBlankMark));
}

Result<std::optional<TestMode>> read_command_line(std::span<const std::string> arguments) {
  if (arguments.empty()) return std::optional<TestMode>();
  if (unknown_argument(arguments)) return fail(std::string(kUnknownOptionText));
  const std::string_view option = arguments[0];
  if (option == "--smoke-launch") return read_smoke_launch(arguments);
  if (option == "--smoke-install") return read_loader_test(arguments, true);
  if (option == "--smoke-loader") return read_loader_test(arguments, false);
  if (option == "--install-java") return read_install_java(arguments);
  return TestMode(ZClientLaunch{});
}

}  // namespace zenvar
