#pragma once

// mods_create_fabric_profile: a new Fabric profile for the chosen mods, created through the
// wizard's road, and the first mod plan for it, stored for the user's consent. A plan that cannot
// be made leaves the profile in place and says so.

#include <string>
#include <vector>

#include "commands/command_call.h"
#include "commands/command_task.h"
#include "mods/mod_plan.h"

namespace zenvar {

struct ModsCreateFabricProfileArguments {
  std::string name;
  std::string version_id;
  std::vector<std::string> projects;
};

CommandTask<ModPlan> mods_create_fabric_profile(Call<ModsCreateFabricProfileArguments> call);

}  // namespace zenvar

namespace zenvar::json {

template <>
struct RecordTraits<ModsCreateFabricProfileArguments> : RecordOptions {
  static constexpr std::string_view name = "ModsCreateFabricProfileArguments";
  static constexpr auto fields = std::make_tuple(field("name", &ModsCreateFabricProfileArguments::name),
                                                 field("versionId", &ModsCreateFabricProfileArguments::version_id),
                                                 field("projects", &ModsCreateFabricProfileArguments::projects));
};

}  // namespace zenvar::json
