#pragma once

// The game's command line: the version file's `arguments.jvm` and `arguments.game` lists
// expanded under their rules with the launch's placeholder values, joined with the launcher's
// memory options and the main class, and the extra arguments that make the game join a server
// directly. Only the `arguments` form of a version file is understood; a version file that has
// only the old single-text `minecraftArguments` cannot be launched.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "auth/minecraft_session.h"
#include "foundation/error.h"

namespace zenvar {

// The server a launch joins directly.
struct JoinTarget {
  std::string host;
  std::optional<std::uint16_t> port;

  friend bool operator==(const JoinTarget&, const JoinTarget&) = default;
};

// What the launch knows when it builds the command line, besides the version file in use.
struct LaunchContext {
  MinecraftSession session;
  std::string microsoft_client_id;  // the settings' value as stored, also for a local account
  std::string version_type;         // `type` of the version's entry in the manifest
  std::filesystem::path game_dir;   // the profile's game folder, the game's working folder
  std::filesystem::path assets_dir;
  std::filesystem::path natives_dir;
  std::filesystem::path libraries_dir;
  std::vector<std::filesystem::path> class_path;  // the libraries in list order, then the client jar
  std::uint32_t memory_mb = 0;                    // the settings' `memory_mb`
};

// Placeholder name (without "${" and "}") to its value.
using PlaceholderTable = std::map<std::string, std::string, std::less<>>;

// Class-path entries are joined by the platform's path-list separator.
inline constexpr std::string_view kClassPathSeparator = ":";

// The class-path entries joined by ":". An entry that holds ":" itself cannot be written in
// such a list and is refused, as is a path that is not valid UTF-8.
Result<std::string> class_path_text(const std::vector<std::filesystem::path>& entries);

// The 18 placeholders a version file may use. Fails with "Minecraft tanımında id eksik" when
// the version file has no text `id` (or its `assetIndex` none), and for a folder or class-path
// entry that cannot be written as text.
Result<PlaceholderTable> placeholder_table(const nlohmann::json& version, const LaunchContext& context);

// Expands one argument list (`arguments.jvm` or `arguments.game`; null when absent). Elements
// are a text, or an object whose `rules` decide whether its `value` (a text or a list of texts)
// applies on this system; no optional feature is ever set. Every "${name}" is replaced by its
// value in one pass over the version file's text, so a value is never scanned again. Fails,
// with nothing partial, with "Başlatma argümanları eksik" when the list is not a list,
// "Geçersiz argüman" for an allowed element without a text or list `value`,
// "Geçersiz argüman metni" (from `validate_argument_text`), and "Bu sürümün başlatma
// argümanları henüz desteklenmiyor." when a result still holds "${" (an unknown placeholder,
// or a value that itself contains those two characters).
Result<std::vector<std::string>> build_arguments(const nlohmann::json* list, const PlaceholderTable& table);

// The texts of an element's `value` list in order, or "Geçersiz argüman metni" at the first
// element that is not a text.
Result<std::vector<std::string>> validate_argument_text(const nlohmann::json& values);

// The arguments that make the game join the target: "--quickPlayMultiplayer" and host[:port]
// when the game list mentions quickPlayMultiplayer anywhere (also inside elements the rules
// drop), else "--server" and the host, followed by "--port" and the port when it has one.
std::vector<std::string> quick_play_arguments(const nlohmann::json* game_list, const JoinTarget& target);

// "-Xmx<m>M" with the memory clamped to 1024…32768 MiB.
std::string max_memory_argument(std::uint32_t memory_mb);

// The whole argument list of the Java program, in order: the expanded JVM list, "-Xms512M",
// the "-Xmx" option, `mainClass` ("Minecraft tanımında mainClass eksik" when it is not a
// text), the expanded game list and, with a target, the quick-play arguments. The placeholder
// table is built first, and the JVM list is expanded before the game list, so their errors
// come in that order.
Result<std::vector<std::string>> game_command_line(const nlohmann::json& version, const LaunchContext& context,
                                                   const std::optional<JoinTarget>& join);

}  // namespace zenvar
