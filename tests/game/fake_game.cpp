#include "fake_game.h"

#include <chrono>

#include "foundation/files.h"
#include "platform/process.h"

namespace zenvar::testing {
namespace {

bool run(const std::filesystem::path& program, std::vector<std::string> arguments, const std::filesystem::path& folder) {
  auto ran = platform::run_captured(
      platform::ChildCommand{.program = program, .arguments = std::move(arguments), .working_folder = folder},
      std::chrono::seconds(120));
  return ran && *ran && (*ran)->exit.success();
}

}  // namespace

std::optional<std::string> build_fake_game_jar(const std::filesystem::path& work_dir) {
  const std::filesystem::path javac = "/usr/bin/javac";
  const std::filesystem::path jar = "/usr/bin/jar";
  if (!std::filesystem::exists(javac) || !std::filesystem::exists(jar)) return std::nullopt;
  const std::filesystem::path classes = work_dir / "fake-game-classes";
  std::filesystem::create_directories(classes);
  if (!run(javac, {"-d", classes.string(), ZENVAR_FAKE_GAME_SOURCE}, work_dir)) return std::nullopt;
  const std::filesystem::path output = work_dir / "fake-game.jar";
  if (!run(jar, {"--create", "--file", output.string(), "-C", classes.string(), "."}, work_dir)) return std::nullopt;
  auto bytes = read_file(output);
  if (!bytes) return std::nullopt;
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
