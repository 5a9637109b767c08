#pragma once

// The commands for the mods of one profile: its mod list, planning an install and installing the
// confirmed plan, planning and carrying out a removal, and enabling or disabling a mod. Planning
// and reading run on the blocking pool; every change of the mods folder is a mod job of the core.

#include "commands/command_call.h"
#include "commands/command_task.h"
#include "core/core_queue.h"
#include "foundation/event_emitter.h"
#include "mods/mod_download.h"
#include "mods/mod_plan.h"
#include "records/mods_progress.h"
#include "records/profile.h"

namespace zenvar {

CommandTask mods_list(CommandCall call);
CommandTask mods_plan(CommandCall call);
CommandTask mods_install(CommandCall call);
CommandTask mods_removal_plan(CommandCall call);
CommandTask mods_remove(CommandCall call);
CommandTask mods_set_enabled(CommandCall call);

// The profile a mod command may read or plan for, from a fresh snapshot of the core: refused
// while an operation or the game runs or the records failed to load ("Önce devam eden işlemi veya
// oyunu kapatın."), when no custom profile nor the selected Quick profile has the id ("Profil
// bulunamadı."), and when its loader takes no mods.
Result<Profile> mod_profile_from(const CoreResult& snapshot, const Uuid& id);

// The install step of Modrinth and CurseForge plans alike: checks the profile, takes the confirmed
// plan out of the store and hands it to the core as a mod job that runs `apply` on it.
using PlanApplier = Status (*)(const std::filesystem::path& data_dir, const Profile& profile, ModPlan plan,
                               const std::atomic<bool>& cancel, const ModStatusCallback& status,
                               const ModProgressCallback& progress);
CommandTask install_stored_plan(CommandCall call, PlanApplier apply);

// Emits each progress record as the window's mods-progress event.
void emit_mods_progress(EventEmitter* app, const ModsProgress& progress);

}  // namespace zenvar
