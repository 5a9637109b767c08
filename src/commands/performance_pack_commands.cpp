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

CommandTask preview_performance_pack(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<PerformancePlanStore*> plans = call.state<PerformancePlanStore>("plans");
  if (!plans) co_return answer_failure(plans.error());
  Result<std::string> version = call.argument<std::string>("minecraftVersion");
  if (!version) co_return answer_failure(version.error());
  Result<std::optional<std::vector<std::string>>> mods = call.argument<std::optional<std::vector<std::string>>>("mods");
  if (!mods) co_return answer_failure(mods.error());
  const CoreResult snapshot = co_await ask_core(**core, command::Snapshot{});
  if (auto loaded = require_loaded_records(snapshot); !loaded) co_return answer_failure(loaded.error());
  if (!lists_version(snapshot->state, *version)) co_return answer_failure(std::string(kUnsupportedVersionText));
  BlockingWork<PerformancePlan> work = [version = std::move(*version), mods = std::move(*mods)] {
    return mods ? resolve_performance_pack(version, *mods) : default_performance_selection(version);
  };
  Result<PerformancePlan> plan = co_await run_blocking(std::move(work));
  if (!plan) co_return answer_failure(plan.error());
  co_return write_performance_plan((*plans)->store(std::move(*plan)));
}

}  // namespace zenvar
