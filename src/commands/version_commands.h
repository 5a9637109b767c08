#pragma once

// The commands through which the interface reads the official version list and the version
// catalog, chooses the selected profile's game version, installs a combination of game version,
// loader and loader version into the shared store as a Quick profile's, removes one, and learns
// which combinations are installed.

#include <optional>
#include <string>
#include <vector>

#include "commands/command_call.h"
#include "commands/command_task.h"
#include "commands/shared_arguments.h"
#include "commands/subtask.h"
#include "core/core_queue.h"
#include "foundation/error.h"
#include "game/installed_versions.h"
#include "records/profile.h"
#include "records/services/version_manifest.h"
#include "records/snapshot.h"

namespace zenvar {

// The combinations installed in the data folder whose game version is official, each with the
// first Quick profile that plays it. Asks the core for every profile, then looks at the folder
// on the blocking pool; fails with the core's error or, after a failed load, its status text.
Subtask<Result<std::vector<InstalledVersion>>> installed_versions(const CoreService& core);

struct SelectVersionArguments {
  std::string version_id;
};

struct InstallVersionArguments {
  std::string mc;
  Loader loader = Loader::Vanilla;
  std::optional<std::string> loader_version;
  std::optional<Uuid> plan_id;
  std::optional<bool> confirmed;  // what the player agreed to, which only a plan needs
};

struct RemoveVersionArguments {
  std::string mc;
  Loader loader = Loader::Vanilla;
  std::optional<std::string> loader_version;
  bool confirmed = false;
};

struct IsInstalledArguments {
  std::string mc;
  Loader loader = Loader::Vanilla;
  std::optional<std::string> loader_version;
};

CommandTask<StateReply> list_versions(Call<RefreshArguments> call);
// Answers the cached catalog at once and starts its refresh in the background, which sends the
// fresh catalog to the window as an event.
CommandTask<std::vector<CatalogVersion>> list_version_catalog(Call<NoArguments> call);
CommandTask<StateReply> select_version(Call<SelectVersionArguments> call);
CommandTask<StateReply> install_version(Call<InstallVersionArguments> call);
CommandTask<StateReply> remove_version(Call<RemoveVersionArguments> call);
CommandTask<std::vector<InstalledVersion>> list_installed_versions(Call<NoArguments> call);
CommandTask<bool> is_installed(Call<IsInstalledArguments> call);

}  // namespace zenvar

namespace zenvar::json {

template <>
struct RecordTraits<SelectVersionArguments> : RecordOptions {
  static constexpr std::string_view name = "SelectVersionArguments";
  static constexpr auto fields = std::make_tuple(field("versionId", &SelectVersionArguments::version_id));
};

template <>
struct RecordTraits<InstallVersionArguments> : RecordOptions {
  static constexpr std::string_view name = "InstallVersionArguments";
  static constexpr auto fields =
      std::make_tuple(field("mc", &InstallVersionArguments::mc), field("loader", &InstallVersionArguments::loader),
                      field("loaderVersion", &InstallVersionArguments::loader_version, Absent::Optional),
                      field("planId", &InstallVersionArguments::plan_id, Absent::Optional),
                      field("confirmed", &InstallVersionArguments::confirmed, Absent::Optional));
};

template <>
struct RecordTraits<RemoveVersionArguments> : RecordOptions {
  static constexpr std::string_view name = "RemoveVersionArguments";
  static constexpr auto fields =
      std::make_tuple(field("mc", &RemoveVersionArguments::mc), field("loader", &RemoveVersionArguments::loader),
                      field("loaderVersion", &RemoveVersionArguments::loader_version, Absent::Optional),
                      field("confirmed", &RemoveVersionArguments::confirmed));
};

template <>
struct RecordTraits<IsInstalledArguments> : RecordOptions {
  static constexpr std::string_view name = "IsInstalledArguments";
  static constexpr auto fields =
      std::make_tuple(field("mc", &IsInstalledArguments::mc), field("loader", &IsInstalledArguments::loader),
                      field("loaderVersion", &IsInstalledArguments::loader_version, Absent::Optional));
};

}  // namespace zenvar::json
