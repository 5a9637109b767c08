/*
 * Turns a version document and the values of one launch into the argument list for Java.
 * game_command_line drives the work: it builds one table of placeholder values, expands the JVM
 * list and then the game list against it, and puts the memory options and the main class between
 * the two. Each list element goes through raw_arguments, which applies its rules, and then through
 * substitute, which fills in the names. The first failure is passed up at once, so a caller gets a
 * whole command line or an error.
 */
#include "game/launch_arguments.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <fmt/format.h>

#include "foundation/text.h"
#include "fmt/format.h"
#include "game/library_rules.h"
#include "game/version_document.h"

namespace zenvar {
namespace {

constexpr std::string_view kPlaceholderOpen = "${";
constexpr char kPlaceholderClose = '}';
constexpr std::string_view kMissingArguments = "Başlatma argümanları eksik";
constexpr std::string_view kInvalidArgument = "Geçersiz argüman";
constexpr std::string_view kInvalidArgumentText = "Geçersiz argüman metni";
constexpr std::string_view kUnsupportedArguments = "Bu sürümün başlatma argümanları henüz desteklenmiyor.";
constexpr std::string_view kPathNotText = "Dosya yolu geçerli UTF-8 metni değil";

constexpr std::string_view kLauncherName = "ZenvarLauncher";
constexpr std::string_view kLauncherVersion = "1.0.0";
// Every account kind is announced as a Microsoft account; the game needs no other kind.
constexpr std::string_view kUserType = "msa";
constexpr std::string_view kUserProperties = "{}";

// Kept below kMinMemoryMb on purpose: Java refuses to start when the initial heap is larger than
// the maximum, and 512 stays under even the lowest "-Xmx" that max_memory_argument can write.
constexpr std::string_view kInitialMemory = "-Xms512M";
constexpr std::uint32_t kMinMemoryMb = 1024;
constexpr std::uint32_t kMaxMemoryMb = 32768;
// Searched for as bare text, without "${" or dashes, so that it is found in an option name and in
// a placeholder name alike.
constexpr std::string_view kQuickPlayMarker = "quickPlayMultiplayer";

// A path as the game receives it. A name that is not UTF-8 is refused rather than mangled
// into a path that points somewhere else.
Result<std::string> path_text(const std::filesystem::path& path) {
  // On Linux a file name is plain bytes and string() hands them over unchanged, so the result has
  // to be checked before it is used as text.
  std::string text = path.string();
  if (!is_valid_utf8(text)) return fail(std::string(kPathNotText));
  return text;
}

// One raw argument with each "${name}" of its own text replaced by the name's value. Values
// are inserted as they are and never scanned again, so a value cannot pull another placeholder
// (the access token, say) into the argument. A "${" left in the result (an unknown name, an
// unclosed brace, or a value that itself holds "${") means the argument cannot be built.
std::optional<std::string> substitute(std::string_view raw, const PlaceholderTable& table) {
  // `position` is the first character of `raw` not yet dealt with. For
  // "-Djava.library.path=${natives_directory}" and the value "/n", `open` is 20, the name runs
  // from 22 to the brace at 39, and `position` becomes 40, the end of the text; the result is
  // "-Djava.library.path=/n".
  std::string result;
  std::size_t position = 0;
  while (true) {
    const std::size_t open = raw.find(kPlaceholderOpen, position);
    if (open == std::string_view::npos) break;
    const std::size_t name_start = open + kPlaceholderOpen.size();
    const std::size_t close = raw.find(kPlaceholderClose, name_start);
    if (close == std::string_view::npos) return std::nullopt;
    const auto value = table.find(raw.substr(name_start, close - name_start));
    if (value == table.end()) return std::nullopt;
    result.append(raw.substr(position, open - position));
    result.append(value->second);
    position = close + 1;
  }
  result.append(raw.substr(position));
  // Looks at the finished text and not at each value, because "${" can also arise at a seam: a
  // value ending in "$" followed by raw text that starts with "{".
  if (result.find(kPlaceholderOpen) != std::string::npos) return std::nullopt;
  return result;
}

// The raw texts one element of an argument list contributes (none when its rules drop it).
Result<std::vector<std::string>> raw_arguments(const nlohmann::json& element) {
  if (element.is_string()) return std::vector<std::string>{element.get<std::string>()};
  // The rules are judged before `value` is looked at, so a dropped element with a malformed value
  // causes no error.
  if (!rules_allow(member(element, "rules"))) return std::vector<std::string>{};
  const nlohmann::json* value = member(element, "value");
  if (value != nullptr && value->is_string()) return std::vector<std::string>{value->get<std::string>()};
  if (value != nullptr && value->is_array()) return validate_argument_text(*value);
  return fail(std::string(kInvalidArgument));
}

}  // namespace

Result<std::string> class_path_text(const std::vector<std::filesystem::path>& entries) {
  std::string text;
  for (const std::filesystem::path& entry : entries) {
    auto entry_text = path_text(entry);
    if (!entry_text) return std::unexpected(entry_text.error());
    // Java would read the single entry "/a:b" as the two entries "/a" and "b", and the list has no
    // way to escape the separator.
    if (entry_text->find(kClassPathSeparator) != std::string::npos) {
      return fail(fmt::format("Sınıf yolu girdisi ':' karakteri içeremez: {}", *entry_text));
    }
    if (!text.empty()) text.append(kClassPathSeparator);
    text.append(*entry_text);
  }
  return text;
}

Result<PlaceholderTable> placeholder_table(const nlohmann::json& version, const LaunchContext& context) {
  auto version_name = required_text(version, "id");
  if (!version_name) return std::unexpected(version_name.error());
  auto asset_index = required_text(member(version, "assetIndex"), "id");
  if (!asset_index) return std::unexpected(asset_index.error());

  // These 13 values are texts already. The four folders and the class path follow separately
  // because turning a path into text can fail, which an initializer list could not report.
  PlaceholderTable table{
      {"auth_player_name", context.session.name},
      {"auth_uuid", context.session.uuid},
      {"auth_access_token", context.session.access_token},
      {"auth_xuid", context.session.xuid},
      {"clientid", context.microsoft_client_id},
      {"user_type", std::string(kUserType)},
      {"version_name", std::move(*version_name)},
      {"version_type", context.version_type},
      {"assets_index_name", std::move(*asset_index)},
      {"launcher_name", std::string(kLauncherName)},
      {"launcher_version", std::string(kLauncherVersion)},
      {"classpath_separator", std::string(kClassPathSeparator)},
      {"user_properties", std::string(kUserProperties)},
  };
  // Pointers into `context`, which outlives this call, so no path is copied just to be read.
  const std::pair<std::string_view, const std::filesystem::path*> folders[] = {
      {"game_directory", &context.game_dir},
      {"assets_root", &context.assets_dir},
      {"natives_directory", &context.natives_dir},
      {"library_directory", &context.libraries_dir},
  };
  for (const auto& [name, folder] : folders) {
    auto text = path_text(*folder);
    if (!text) return std::unexpected(text.error());
    table.emplace(name, std::move(*text));
  }
  auto class_path = class_path_text(context.class_path);
  if (!class_path) return std::unexpected(class_path.error());
  table.emplace("classpath", std::move(*class_path));
  return table;
}

// Expects a JSON array, which raw_arguments makes sure of: a loop over a JSON object would walk
// its member values without complaint.
Result<std::vector<std::string>> validate_argument_text(const nlohmann::json& values) {
  std::vector<std::string> texts;
  for (const nlohmann::json& value : values) {
    if (!value.is_string()) return fail(std::string(kInvalidArgumentText));
    texts.push_back(value.get<std::string>());
  }
  return texts;
}

// One element can add no argument, one or several: "-a", then an element the rules drop, then one
// with the value ["-b", "c d"] give "-a", "-b" and "c d". Texts are not split at spaces, so "c d"
// stays one argument.
Result<std::vector<std::string>> build_arguments(const nlohmann::json* list, const PlaceholderTable& table) {
  if (list == nullptr || !list->is_array()) return fail(std::string(kMissingArguments));
  std::vector<std::string> expanded;
  for (const nlohmann::json& element : *list) {
    auto raw = raw_arguments(element);
    if (!raw) return std::unexpected(raw.error());
    for (const std::string& text : *raw) {
      auto argument = substitute(text, table);
      if (!argument) return fail(std::string(kUnsupportedArguments));
      expanded.push_back(std::move(*argument));
    }
  }
  return expanded;
}

std::vector<std::string> quick_play_arguments(const nlohmann::json* game_list, const JoinTarget& target) {
  // dump throws on invalid UTF-8 by default; the replace handler keeps this search from failing. A
  // null list is written as "null", which lacks the marker and so leads to the "--server" form.
  const std::string written =
      game_list != nullptr ? game_list->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) : "null";
  if (written.find(kQuickPlayMarker) != std::string::npos) {
    // The host "mc.test" with port 25565 becomes "mc.test:25565"; without a port the host stands
    // alone.
    std::string address = target.port ? fmt::format("{}:{}", target.host, *target.port) : target.host;
    return {"--quickPlayMultiplayer", std::move(address)};
  }
  std::vector<std::string> arguments{"--server", target.host};
  if (target.port) {
    arguments.emplace_back("--port");
    arguments.push_back(std::to_string(*target.port));
  }
  return arguments;
}

std::string max_memory_argument(std::uint32_t memory_mb) {
  // A setting of 512 gives "-Xmx1024M", 4096 is kept, and 65536 gives "-Xmx32768M".
  return fmt::format("-Xmx{}M", std::clamp(memory_mb, kMinMemoryMb, kMaxMemoryMb));
}

Result<std::vector<std::string>> game_command_line(const nlohmann::json& version, const LaunchContext& context,
                                                   const std::optional<JoinTarget>& join) {
  auto table = placeholder_table(version, context);
  if (!table) return std::unexpected(table.error());
  const nlohmann::json* game_list = member_at(version, {"arguments", "game"});

  auto command_line = build_arguments(member_at(version, {"arguments", "jvm"}), *table);
  if (!command_line) return std::unexpected(command_line.error());
  // The memory options follow the version's own JVM list because Java takes the last of a repeated
  // option, so the player's setting wins. They must come before the main class, since whatever
  // follows it is passed to the game.
  command_line->emplace_back(kInitialMemory);
  command_line->push_back(max_memory_argument(context.memory_mb));
  auto main_class = required_text(version, "mainClass");
  if (!main_class) return std::unexpected(main_class.error());
  command_line->push_back(std::move(*main_class));
  auto game = build_arguments(game_list, *table);
  if (!game) return std::unexpected(game.error());
  command_line->insert(command_line->end(), std::make_move_iterator(game->begin()),
                       std::make_move_iterator(game->end()));
  if (join) {
    // The list is known to be an array here, as build_arguments has already refused a missing one.
    // It is searched in its raw form, because the expanded list no longer shows the elements that
    // the rules dropped.
    auto quick_play = quick_play_arguments(game_list, *join);
    command_line->insert(command_line->end(), std::make_move_iterator(quick_play.begin()),
                         std::make_move_iterator(quick_play.end()));
  }
  return command_line;
}

}  // namespace zenvar
