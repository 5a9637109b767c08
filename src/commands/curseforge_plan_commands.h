#pragma once

// Installing a CurseForge mod in two steps, as Modrinth mods are: curseforge_plan resolves it with
// its required dependencies into a stored mod plan, curseforge_install hands the confirmed plan
// to the core as a mod job.

#include <cstdint>
#include <optional>

#include "commands/command_call.h"
#include "commands/command_task.h"
#include "commands/shared_arguments.h"
#include "mods/mod_plan.h"
#include "records/snapshot.h"

namespace zenvar {

struct CurseForgePlanArguments {
  Uuid id;
  std::uint32_t project = 0;
  std::optional<std::uint32_t> file;
};

CommandTask<ModPlan> curseforge_plan(Call<CurseForgePlanArguments> call);
CommandTask<StateReply> curseforge_install(Call<PlanInstallArguments> call);

}  // namespace zenvar

namespace zenvar::json {

template <>
struct RecordTraits<CurseForgePlanArguments> : RecordOptions {
  static constexpr std::string_view name = "CurseForgePlanArguments";
  static constexpr auto fields =
      std::make_tuple(field("id", &CurseForgePlanArguments::id), field("project", &CurseForgePlanArguments::project),
                      field("file", &CurseForgePlanArguments::file, Absent::Optional));
};

}  // namespace zenvar::json
