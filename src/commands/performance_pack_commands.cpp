/*
 * Resolves a performance pack for one Minecraft version and answers with the preview that storing
 * the plan yields. The core is asked only for a snapshot, to check the version; the plan itself is
 * resolved on the blocking pool and stored after that, back in the command.
 */
#include "commands/performance_pack_commands.h"

#include <optional>
#include <string>
#include <vector>

#include "commands/blocking_job.h"
#include "commands/core_reply.h"
#include "commands/request_checks.h"
#include "mods/performance_pack.h"
#include "mods/performance_plan_store.h"

namespace zenvar {

CommandTask<PerformancePlanPreview> preview_performance_pack(Call<PreviewPerformancePackArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<PerformancePlanStore*> plans = call.state<PerformancePlanStore>("plans");
  if (!plans) co_return answer_failure(plans.error());
  Result<PreviewPerformancePackArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  const CoreResult snapshot = co_await ask_core(**core, command::Snapshot{});
  // This check must stay ahead of the next one, which reads the snapshot's state.
  if (auto loaded = require_loaded_records(snapshot); !loaded) co_return answer_failure(loaded.error());
  if (!lists_version(snapshot->state, arguments->minecraft_version)) {
    co_return answer_failure(std::string(kUnsupportedVersionText));
  }
  BlockingWork<PerformancePlan> work = [version = std::move(arguments->minecraft_version),
                                        mods = std::move(arguments->mods)] {
    // What counts is whether `mods` is present, not what it holds: a selection that is present but
    // empty still goes to resolve_performance_pack, and only an absent one takes the default.
    return mods ? resolve_performance_pack(version, *mods) : default_performance_selection(version);
  };
  Result<PerformancePlan> plan = co_await run_blocking(std::move(work));
  if (!plan) co_return answer_failure(plan.error());
  co_return answer_of(store_performance_plan(**plans, std::move(*plan)));
}

}  // namespace zenvar
