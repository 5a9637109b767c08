#pragma once

// The Modrinth versions of a profile's mods: the version choice offered before an install
// (mods_versions) and the update check of the installed ones (mods_check_updates). Both read a
// snapshot first and refuse while an operation or the game runs; their requests run on the
// blocking pool.

#include <string>
#include <vector>

#include "commands/command_call.h"
#include "commands/command_task.h"
#include "commands/shared_arguments.h"
#include "mods/mod_versions.h"

namespace zenvar {

struct ModsVersionsArguments {
  Uuid id;
  std::string project;
  bool include_incompatible = false;
};

CommandTask<ModVersionChoice> mods_versions(Call<ModsVersionsArguments> call);
CommandTask<std::vector<ModUpdate>> mods_check_updates(Call<IdArguments> call);

}  // namespace zenvar

namespace zenvar::json {

template <>
struct RecordTraits<ModsVersionsArguments> : RecordOptions {
  static constexpr std::string_view name = "ModsVersionsArguments";
  static constexpr auto fields =
      std::make_tuple(field("id", &ModsVersionsArguments::id), field("project", &ModsVersionsArguments::project),
                      field("includeIncompatible", &ModsVersionsArguments::include_incompatible));
};

}  // namespace zenvar::json
