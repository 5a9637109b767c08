#pragma once

// The loader commands: the loader versions a game version offers, and the installation status
// of every custom profile. Both read the state snapshot through the core, then do their network
// or disk work on the blocking pool; neither is refused while an operation or the game runs.

#include <map>
#include <optional>
#include <string>

#include "commands/command_call.h"
#include "commands/command_task.h"
#include "loaders/loader_list.h"
#include "records/profile.h"
#include "records/snapshot.h"

namespace zenvar {

struct ListLoaderVersionsArguments {
  std::string minecraft_version;
  std::optional<Loader> loader;
};

// {"versions":[…],"default_version":…}; the game version must be one of the official ones; no
// loader means Fabric.
CommandTask<LoaderList> list_loader_versions(Call<ListLoaderVersionsArguments> call);

// {"<profile id>":"installed"|"not_installed"|"update_available",…}.
CommandTask<std::map<std::string, ProfileStatus>> profile_statuses(Call<NoArguments> call);

}  // namespace zenvar

namespace zenvar::json {

template <>
struct RecordTraits<ListLoaderVersionsArguments> : RecordOptions {
  static constexpr std::string_view name = "ListLoaderVersionsArguments";
  static constexpr auto fields =
      std::make_tuple(field("minecraftVersion", &ListLoaderVersionsArguments::minecraft_version),
                      field("loader", &ListLoaderVersionsArguments::loader, Absent::Optional));
};

}  // namespace zenvar::json
