/*
 * Looks up one profile in a fresh snapshot and lends it only when the snapshot's state and the
 * profile's loader allow the intended use.
 */
#include "commands/mod_profile_call.h"

#include <string>

#include "commands/core_reply.h"
#include "mods/mod_plan_resolution.h"
#include "profiles/profile_folders.h"

namespace zenvar {

Subtask<Result<Profile>> mod_profile(const CoreService& core, Uuid id, ModProfileUse use) {
  const CoreResult snapshot = co_await ask_core(core, command::Snapshot{});
  if (!snapshot) co_return fail(snapshot.error());
  const AppState& state = snapshot->state;
  if (state.load_failed || (use == ModProfileUse::Files && (state.busy || state.running))) {
    co_return fail("Önce devam eden işlemi veya oyunu kapatın.");
  }
  Result<Profile> found = find_profile_by_id(state, id);
  // A failed lookup skips the loader check and is returned as it is, so the loader is never read
  // from an error.
  if (found && !loader_takes_mods(found->loader)) co_return fail(std::string(kNoModLoaderMessage));
  co_return found;
}

}  // namespace zenvar
