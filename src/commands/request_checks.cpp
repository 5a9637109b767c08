/*
 * Holds small, synchronous checks that read a snapshot or the caller's arguments and report a
 * refusal as a value, without asking the core.
 */
#include "commands/request_checks.h"

#include <algorithm>
#include <string>

#include "core/handle_command.h"

namespace zenvar {

bool lists_version(const AppState& state, std::string_view version_id) {
  return std::ranges::find(state.versions, version_id, &ManifestVersion::id) != state.versions.end();
}

Status require_idle(const AppState& state) {
  // One text covers both cases, so the caller cannot tell a running operation from a running game.
  if (state.busy || state.running) return fail(std::string(kBusyText));
  return {};
}

Result<PerformancePlan> take_pack_plan(PerformancePlanStore& plans, Loader loader, const Uuid& plan_id,
                                       const std::string& minecraft_version, bool confirmed) {
  if (loader != Loader::Fabric) return fail("Performans paketi Fabric gerektirir.");
  return plans.take(plan_id, minecraft_version, confirmed);
}

}  // namespace zenvar
