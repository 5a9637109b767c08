#pragma once

// The opening that the commands on one profile's mods share: the core handle, the call's
// arguments and any check of them that needs no core, then the profile the arguments name (their
// `id`), found in a fresh snapshot of the core and checked for what a mod command may do with it.

#include <utility>

#include "commands/command_call.h"
#include "commands/subtask.h"
#include "core/core_queue.h"
#include "foundation/error.h"
#include "foundation/uuid.h"
#include "records/profile.h"

namespace zenvar {

// What the command does with the profile, which decides when the profile is lent.
enum class ModProfileUse {
  // Reads or plans for its mods folder: refused while an operation or the game runs or the
  // records failed to load ("Önce devam eden işlemi veya oyunu kapatın.").
  Files,
  // A read that touches none of its files (the versions of a mod for it): refused only when the
  // records failed to load, so that a job of the core's own (the Java check after a profile
  // change) does not refuse it.
  NoFiles,
};

// The profile with that id in a fresh snapshot (a custom profile, or the selected Quick
// profile): the core's request error; the refusal of `use`; "Profil bulunamadı."; then the
// refusal of a loader that takes no mods.
Subtask<Result<Profile>> mod_profile(const CoreService& core, Uuid id, ModProfileUse use);

template <class A>
struct ModProfileCall {
  CoreService* core;
  A arguments;
  Profile profile;
};

// The call's core handle, its arguments, `check` of them (when given), then mod_profile for
// the arguments' id: the first failure, as the command answers it.
template <class A>
Subtask<Result<ModProfileCall<A>>> open_mod_profile_call(Call<A>& call, ModProfileUse use,
                                                        Status (*check)(const A& arguments) = nullptr) {
  const Result<CoreService*> core = call.template state<CoreService>("state");
  if (!core) co_return std::unexpected(core.error());
  Result<A> arguments = call.arguments();
  if (!arguments) co_return std::unexpected(arguments.error());
  if (check != nullptr) {
    if (Status checked = check(*arguments); !checked) co_return std::unexpected(checked.error());
  }
  Result<Profile> profile = co_await mod_profile(**core, arguments->id, use);
  if (!profile) co_return std::unexpected(profile.error());
  co_return ModProfileCall<A>{.core = *core, .arguments = std::move(*arguments), .profile = std::move(*profile)};
}

}  // namespace zenvar
