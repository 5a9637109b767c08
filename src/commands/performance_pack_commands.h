#pragma once

// preview_performance_pack: resolves the performance pack for an official game version, keeps
// the plan for the player's consent and answers what it would download.

#include <optional>
#include <string>
#include <vector>

#include "commands/command_call.h"
#include "commands/command_task.h"
#include "mods/performance_plan_store.h"

namespace zenvar {

// Without `mods` the pack's default selection.
struct PreviewPerformancePackArguments {
  std::string minecraft_version;
  std::optional<std::vector<std::string>> mods;
};

CommandTask<PerformancePlanPreview> preview_performance_pack(Call<PreviewPerformancePackArguments> call);

}  // namespace zenvar

namespace zenvar::json {

template <>
struct RecordTraits<PreviewPerformancePackArguments> : RecordOptions {
  static constexpr std::string_view name = "PreviewPerformancePackArguments";
  static constexpr auto fields =
      std::make_tuple(field("minecraftVersion", &PreviewPerformancePackArguments::minecraft_version),
                      field("mods", &PreviewPerformancePackArguments::mods, Absent::Optional));
};

}  // namespace zenvar::json
