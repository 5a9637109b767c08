/*
 * Creates profiles along two roads that both start from a core snapshot. The wizard's road settles
 * the loader version and checks the appearance on the blocking pool, then answers with the core's
 * reply to the creation request. The configured road may take a performance-pack plan out of the
 * store, sends it along with the sending half of a one-shot channel, and waits on the receiving
 * half until the creation job reports its end. It then asks for a second snapshot, so the answer
 * shows the state after the job.
 */
#include "commands/profile_creation_commands.h"

#include <cstddef>
#include <tuple>
#include <utility>

#include "commands/blocking_job.h"
#include "commands/core_forwarding.h"
#include "commands/one_shot_awaiter.h"
#include "commands/request_checks.h"
#include "core/command.h"
#include "core/one_shot.h"
#include "foundation/uuid.h"
#include "loaders/loader_dispatch.h"
#include "mods/performance_plan_store.h"
#include "profiles/profile_pictures.h"
#include "records/settings_store.h"

namespace zenvar {
namespace {

// The two roads differ: a name of 36 characters is refused on the wizard's road but fits the limit
// of create_configured_profile.
constexpr std::size_t kWizardNameLimit = 32;
constexpr std::size_t kConfiguredNameLimit = 40;

// CoreResult carries its failure as plain text, while the helpers fail with an Error, so their
// refusals are converted here.
std::unexpected<std::string> refused(const Error& error) { return std::unexpected(error.text()); }

// The appearance, unchanged, once its pictures pass; they are decoded only to be checked.
Result<Appearance> checked_appearance(Appearance appearance) {
  if (Status valid = validate_profile_appearance(appearance); !valid) return std::unexpected(valid.error());
  return appearance;
}

}  // namespace

// core is held by reference across the suspensions, so the caller must keep the service alive
// until the subtask ends; the other parameters belong to the coroutine.
Subtask<CoreResult> create_profile_with_loader(const CoreService& core, std::string name, std::string version_id,
                                               Loader loader, std::optional<std::string> loader_version,
                                               Appearance appearance) {
  const CoreResult snapshot = co_await ask_core(core, command::Snapshot{});
  if (!snapshot) co_return std::unexpected(snapshot.error());
  const AppState& state = snapshot->state;
  if (state.load_failed || state.busy || state.running) {
    co_return std::unexpected(std::string("Başka bir işlem çalışıyor veya kayıtlar okunamadı."));
  }
  if (Status named = validate_text_field(name, kWizardNameLimit); !named) co_return refused(named.error());
  if (!lists_version(state, version_id)) co_return std::unexpected(std::string(kUnsupportedVersionText));

  Result<std::optional<std::string>> settled =
      co_await run_blocking(default_loader_version, loader, version_id, std::move(loader_version));
  if (!settled) co_return refused(settled.error());
  // Runs last of the checks, so a refused name, version or loader spares the decoding of the
  // pictures.
  Result<Appearance> checked = co_await run_blocking(checked_appearance, std::move(appearance));
  if (!checked) co_return refused(checked.error());

  Command create = command::CreateLoaderProfile{std::move(name), std::move(version_id), loader, std::move(*settled),
                                                std::move(*checked)};
  co_return co_await ask_core(core, std::move(create));
}

CommandTask<StateReply> create_wizard_profile(Call<CreateWizardProfileArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  Result<CreateWizardProfileArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  co_return co_await create_profile_with_loader(**core, std::move(arguments->name), std::move(arguments->version_id),
                                                arguments->loader, std::move(arguments->loader_version),
                                                std::move(arguments->appearance));
}

CommandTask<StateReply> create_configured_profile(Call<CreateConfiguredProfileArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<PerformancePlanStore*> plans = call.state<PerformancePlanStore>("plans");
  if (!plans) co_return answer_failure(plans.error());
  Result<CreateConfiguredProfileArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  std::string name = std::move(arguments->name);
  std::string version_id = std::move(arguments->version_id);
  const Loader loader = arguments->loader;
  std::optional<std::string> loader_version = std::move(arguments->loader_version);
  const std::optional<Uuid> plan_id = arguments->plan_id;
  const bool confirmed = arguments->confirmed;

  const CoreResult snapshot = co_await ask_core(**core, command::Snapshot{});
  if (Status loaded = require_loaded_records(snapshot); !loaded) co_return answer_failure(loaded.error());
  if (Status idle = require_idle(snapshot->state); !idle) co_return answer_failure(idle.error());
  if (Status named = validate_text_field(name, kConfiguredNameLimit); !named) co_return answer_failure(named.error());
  // Taking the plan uses it up, so this comes after the snapshot and name checks: a name that is
  // too long leaves the plan in the store for another try.
  std::optional<PerformancePlan> plan;
  if (plan_id) {
    Result<PerformancePlan> taken = take_pack_plan(**plans, loader, *plan_id, version_id, confirmed);
    if (!taken) co_return answer_failure(taken.error());
    plan = std::move(*taken);
  } else if (confirmed) {
    // A confirmation needs a plan to refer to. With neither, plan stays empty and the request goes
    // to the core without a pack.
    co_return answer_failure("Onaylanacak mod planı verilmedi.");
  }

  std::pair<CompletionSender, OneShotReceiver<CompletionResult>> completion = make_one_shot<CompletionResult>();
  Command create = command::CreateConfiguredProfile{std::move(name),           std::move(version_id),
                                                    loader,                    std::move(loader_version),
                                                    std::move(completion.first), std::move(plan)};
  const CoreResult started = co_await ask_core(**core, std::move(create));
  if (!started) co_return answer_failure(started.error());
  // The core's answer only says that the job began; the command answers for its end.
  const std::optional<CompletionResult> outcome = co_await await_one_shot(std::move(completion.second));
  // An empty outcome means the channel closed before a result was sent; a failed result inside it
  // is the job's own error.
  if (!outcome) co_return answer_failure("Profil oluşturma işlemi kapandı.");
  if (!*outcome) co_return answer_failure(outcome->error());
  CoreResult ended = co_await ask_core(**core, command::Snapshot{});
  // The snapshot's job is replaced by the one from the start reply, so the answer still refers to
  // this creation. If the snapshot itself fails, that failure is answered although the job has
  // succeeded.
  if (ended) ended->job = started->job;
  co_return std::move(ended);
}

}  // namespace zenvar
