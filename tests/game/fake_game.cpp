#include "fake_game.h"

#include <chrono>

#include "foundation/files.h"
#include "platform/process.h"

namespace zenvar::testing {
namespace {

// Runs one tool of the JDK; on failure, its command line, how it ended and all it printed.
std::optional<std::string> run(const std::filesystem::path& program, std::vector<std::string> arguments,
                               const std::filesystem::path& folder) {
  std::string command = program.string();
  for (const std::string& argument : arguments) command += " " + argument;
  auto ran = platform::run_captured(
      platform::ChildCommand{.program = program, .arguments = std::move(arguments), .working_folder = folder},
      std::chrono::seconds(120));
  if (!ran) return command + " could not start: " + ran.error().text();
  if (!*ran) return command + " was still running after 120 s";
  const platform::CapturedRun& finished = **ran;
  if (finished.exit.success()) return std::nullopt;
  return command + " failed (exit " + finished.exit.text() + "):\n" + finished.standard_output + finished.standard_error;
}

}  // namespace

std::expected<std::string, std::string> build_fake_game_jar(const std::filesystem::path& work_dir) {
  const std::filesystem::path classes = work_dir / "fake-game-classes";
  std::filesystem::create_directories(classes);
  if (auto failed = run("/usr/bin/javac", {"-d", classes.string(), ZENVAR_FAKE_GAME_SOURCE}, work_dir)) {
    return std::unexpected("the stand-in game did not compile: " + *failed);
  }
  const std::filesystem::path output = work_dir / "fake-game.jar";
  if (auto failed = run("/usr/bin/jar", {"--create", "--file", output.string(), "-C", classes.string(), "."}, work_dir)) {
    return std::unexpected("the stand-in game could not be packed: " + *failed);
  }
  auto bytes = read_file(output);
  if (!bytes) return std::unexpected("the stand-in game's jar could not be read: " + bytes.error().text());
  return std::move(*bytes);
}

std::string fake_game_arguments_json() {
  return R"({
    "game": ["--username", "${auth_player_name}", "--version", "${version_name}", "--gameDir", "${game_directory}",
             "--assetsDir", "${assets_root}", "--assetIndex", "${assets_index_name}", "--uuid", "${auth_uuid}",
             "--accessToken", "${auth_access_token}", "--userType", "${user_type}", "--versionType", "${version_type}",
             {"rules": [{"action": "allow", "features": {"is_demo_user": true}}], "value": "--demo"}],
    "jvm": [{"rules": [{"action": "allow", "os": {"name": "osx"}}], "value": ["-XstartOnFirstThread"]},
            "-Djava.library.path=${natives_directory}", "-cp", "${classpath}"]
  })";
}

}  // namespace zenvar::testing
