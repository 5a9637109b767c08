#pragma once

// Resource packs, shader packs and data packs in a profile: the versions of a Modrinth pack that
// suit it (content_versions), its worlds (content_worlds), the packs lying in a kind's folder
// (content_installed), and the install of one Modrinth version (content_install) or one
// CurseForge file (curseforge_content_install). Each finds its profile in a snapshot and then
// works outside the core, its file and network work on the blocking pool.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_call.h"
#include "commands/command_task.h"
#include "platforms/content_install.h"

namespace zenvar {

struct ContentVersionsArguments {
  Uuid profile;
  std::string kind;
  std::string project;
};

struct ContentWorldsArguments {
  Uuid profile;
};

struct ContentInstalledArguments {
  Uuid profile;
  std::string kind;
  std::optional<std::string> world;
};

struct ContentInstallArguments {
  Uuid profile;
  std::string kind;
  std::string project;
  std::string version;
  std::optional<std::string> world;
};

struct CurseForgeContentInstallArguments {
  Uuid profile;
  std::string kind;
  std::uint32_t project = 0;
  std::uint32_t file = 0;
  std::optional<std::string> world;
};

CommandTask<std::vector<ContentVersionEntry>> content_versions(Call<ContentVersionsArguments> call);
// The names of the profile's world folders.
CommandTask<std::vector<std::string>> content_worlds(Call<ContentWorldsArguments> call);
// The names of the entries of the kind's folder.
CommandTask<std::vector<std::string>> content_installed(Call<ContentInstalledArguments> call);
// Each install answers the installed file's name.
CommandTask<std::string> content_install(Call<ContentInstallArguments> call);
CommandTask<std::string> curseforge_content_install(Call<CurseForgeContentInstallArguments> call);

}  // namespace zenvar

namespace zenvar::json {

template <>
struct RecordTraits<ContentVersionsArguments> : RecordOptions {
  static constexpr std::string_view name = "ContentVersionsArguments";
  static constexpr auto fields = std::make_tuple(field("profile", &ContentVersionsArguments::profile),
                                                 field("kind", &ContentVersionsArguments::kind),
                                                 field("project", &ContentVersionsArguments::project));
};

template <>
struct RecordTraits<ContentWorldsArguments> : RecordOptions {
  static constexpr std::string_view name = "ContentWorldsArguments";
  static constexpr auto fields = std::make_tuple(field("profile", &ContentWorldsArguments::profile));
};

template <>
struct RecordTraits<ContentInstalledArguments> : RecordOptions {
  static constexpr std::string_view name = "ContentInstalledArguments";
  static constexpr auto fields = std::make_tuple(field("profile", &ContentInstalledArguments::profile),
                                                 field("kind", &ContentInstalledArguments::kind),
                                                 field("world", &ContentInstalledArguments::world, Absent::Optional));
};

template <>
struct RecordTraits<ContentInstallArguments> : RecordOptions {
  static constexpr std::string_view name = "ContentInstallArguments";
  static constexpr auto fields = std::make_tuple(
      field("profile", &ContentInstallArguments::profile), field("kind", &ContentInstallArguments::kind),
      field("project", &ContentInstallArguments::project), field("version", &ContentInstallArguments::version),
      field("world", &ContentInstallArguments::world, Absent::Optional));
};

template <>
struct RecordTraits<CurseForgeContentInstallArguments> : RecordOptions {
  static constexpr std::string_view name = "CurseForgeContentInstallArguments";
  static constexpr auto fields = std::make_tuple(
      field("profile", &CurseForgeContentInstallArguments::profile),
      field("kind", &CurseForgeContentInstallArguments::kind),
      field("project", &CurseForgeContentInstallArguments::project),
      field("file", &CurseForgeContentInstallArguments::file),
      field("world", &CurseForgeContentInstallArguments::world, Absent::Optional));
};

}  // namespace zenvar::json
