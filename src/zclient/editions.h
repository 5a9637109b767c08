#pragma once

// The client mod's fixed tables (the Minecraft editions it knows and the performance mods that go
// with them) and the layout of its folders in the data folder.

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

namespace zenvar {

struct ZClientEdition {
  std::string_view minecraft;
  std::string_view fabric_loader;  // the Fabric loader the edition is installed with
  bool ready = false;              // the client mod is available for this version
};

// In the order the interface lists them; the first row is the default edition.
inline constexpr std::array<ZClientEdition, 7> zclient_editions{{
    {"26.3", "0.20.1", true},
    {"26.2", "0.20.1", false},
    {"26.1.2", "0.20.1", false},
    {"1.21.11", "0.20.1", false},
    {"1.21.8", "0.20.1", false},
    {"1.21.4", "0.20.1", false},
    {"1.20.1", "0.20.1", false},
}};

struct ZClientPerformanceMod {
  std::string_view slug;       // the Modrinth project slug
  std::string_view file_name;  // the name kept in the performance folder and in the game's mods folder
  bool required = false;       // the set counts as installed only with this jar
};

inline constexpr std::array<ZClientPerformanceMod, 6> zclient_performance_mods{{
    {"sodium", "ZenvarPerf-sodium.jar", true},
    {"lithium", "ZenvarPerf-lithium.jar", true},
    {"ferrite-core", "ZenvarPerf-ferritecore.jar", false},
    {"immediatelyfast", "ZenvarPerf-immediatelyfast.jar", false},
    {"krypton", "ZenvarPerf-krypton.jar", false},
    {"badoptimizations", "ZenvarPerf-badoptimizations.jar", false},
}};

// The client mod itself in the game's mods folder.
inline constexpr std::string_view kClientModJarName = "ZClient.jar";
// The launcher's own Iris jar, kept beside the performance mods.
inline constexpr std::string_view kZClientIrisFileName = "ZenvarPerf-iris.jar";
// The revision of the performance set that an install records.
inline constexpr std::uint32_t zclient_performance_revision = 2;

const ZClientEdition& default_zclient_edition();
// The row of this exact version, if the table has one.
std::optional<ZClientEdition> find_zclient_edition(std::string_view minecraft);

// <data>/zclient/game: the client mod's game folder.
std::filesystem::path zclient_game_dir(const std::filesystem::path& data_dir);
// <data>/zclient/game/zclient: the client mod's own files.
std::filesystem::path zclient_own_dir(const std::filesystem::path& data_dir);
// <data>/zclient/performance/<version>: one edition's performance jars. Builds the path only.
std::filesystem::path zclient_performance_dir(const std::filesystem::path& data_dir, std::string_view minecraft);

}  // namespace zenvar
