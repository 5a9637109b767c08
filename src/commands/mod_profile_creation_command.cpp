#include "commands/mod_profile_creation_command.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "commands/blocking_job.h"
#include "commands/core_reply.h"
#include "commands/profile_creation_commands.h"
#include "foundation/data_dir.h"
#include "foundation/error.h"
#include "mods/mod_apply.h"
#include "mods/mod_plan_resolution.h"
#include "mods/mod_plan_store.h"

namespace zenvar {
namespace {

// The answer when the profile exists but its first plan could not be made, naming the profile as
// the player named it. The reason's own closing full stop gives way to the one of the sentence it
// is set in.
std::unexpected<std::string> plan_failed_for(const Profile& profile, std::string reason) {
  return answer_failure(fmt::format(
      "Fabric profili oluşturuldu ({}), ancak mod planı hazırlanamadı: {}. Hiçbir mod indirilmedi; aynı profil için tekrar plan oluşturabilirsiniz.",
      profile.name, without_full_stop(std::move(reason))));
}

}  // namespace

CommandTask<ModPlan> mods_create_fabric_profile(Call<ModsCreateFabricProfileArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<ModPlanStore*> plans = call.state<ModPlanStore>("plans");
  if (!plans) co_return answer_failure(plans.error());
  Result<ModsCreateFabricProfileArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  std::string name = std::move(arguments->name);
  std::string version_id = std::move(arguments->version_id);
  std::vector<std::string> projects = std::move(arguments->projects);
  // Refused before the profile exists, so a bad selection creates nothing.
  if (Status selected = check_mod_selection(projects); !selected) co_return answer_failure(selected.error());

  // Named, not temporaries inside the co_await: g++ 12 mishandles temporaries holding text there.
  // No loader version lets the wizard's road pick Fabric's stable default; the appearance is
  // the built-in one.
  std::optional<std::string> loader_version;
  Appearance appearance;
  const CoreResult created = co_await create_profile_with_loader(**core, std::move(name), std::move(version_id),
                                                                 Loader::Fabric, std::move(loader_version),
                                                                 std::move(appearance));
  if (!created) co_return answer_failure(created.error());
  const AppState& state = created->state;
  if (!state.selected_profile) co_return answer_failure("Profil oluşturulamadı.");
  const auto made = std::ranges::find(state.profiles, *state.selected_profile, &Profile::id);
  if (made == state.profiles.end()) co_return answer_failure("Oluşturulan profil bulunamadı.");
  const Profile profile = *made;

  // The outer result fails only when the work itself broke down; the inner one is the plan's.
  BlockingWork<Result<ModPlan>> work = [profile, projects = std::move(projects)]() -> Result<Result<ModPlan>> {
    auto game_dir = profile_mods_dir(resolve_data_dir(), profile);
    if (!game_dir) return Result<ModPlan>(std::unexpected(game_dir.error()));
    return resolve_mod_plan(profile, *game_dir, projects, std::nullopt);
  };
  Result<Result<ModPlan>> planned = co_await run_blocking(std::move(work));
  if (!planned) co_return answer_failure(planned.error());
  if (!*planned) co_return plan_failed_for(profile, planned->error().text());
  ModPlan plan = std::move(**planned);
  if (Status kept = (*plans)->store(plan.id, plan); !kept) co_return plan_failed_for(profile, kept.error().message());
  co_return std::move(plan);
}

}  // namespace zenvar
