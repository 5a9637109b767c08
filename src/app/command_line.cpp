#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>
#include <utility>

#include "foundation/files.h"
#include "game/version_ids.h"

namespace zenvar {
namespace {

constexpr std::size_t kMaxLaunchVersionBytes = 64;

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

// An unsigned 32-bit decimal number with an optional leading "+", read digit by digit from the
// left, so the first offending digit decides between the two digit errors.
Result<std::uint32_t> read_unsigned(std::string_view text) {
  if (text.empty()) return fail("cannot parse integer from empty string");
  std::string_view digits = text;
  if (digits.front() == '+') {
    digits.remove_prefix(1);
    if (digits.empty()) return fail("invalid digit found in string");
  }
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return fail("invalid digit found in string");
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > std::numeric_limits<std::uint32_t>::max()) return fail("number too large to fit in target type");
  }
  return static_cast<std::uint32_t>(value);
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
    return fail("Kullanım: " + arguments[0] + " <Minecraft> <yükleyici> [sürüm]");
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
  auto major = read_unsigned(arguments[1]);
  if (!major) return fail("Java sürümü geçersiz", major.error());
  if (*major < 8 || *major > 99) return fail("Java sürümü geçersiz.");
  return TestMode(JavaSetup{*major});
}

}  // namespace

Result<std::optional<TestMode>> read_command_line(std::span<const std::string> arguments) {
  if (arguments.empty()) return std::optional<TestMode>();
  const std::string_view option = arguments[0];
  if (option == "--smoke-launch") return read_smoke_launch(arguments);
  if (option == "--smoke-install") return read_loader_test(arguments, true);
  if (option == "--smoke-loader") return read_loader_test(arguments, false);
  if (option == "--smoke-zclient" && arguments.size() == 1) return TestMode(ZClientLaunch{});
  if (option == "--install-java") return read_install_java(arguments);
  return fail(std::string(kUnknownOptionText));
}

}  // namespace zenvar
