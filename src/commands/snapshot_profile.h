#pragma once

// The profile that a content or CurseForge command works on, found in a fresh snapshot of the
// core. These commands change no launcher state, so they run whatever the core is doing.

#include "commands/subtask.h"
#include "core/core_queue.h"
#include "foundation/error.h"
#include "foundation/uuid.h"
#include "records/profile.h"

namespace zenvar {

// Whether a launcher whose records failed to load still lends its profiles.
enum class LoadedRecords { NotRequired, Required };

// The snapshot's profile with that id (a custom profile, or the selected Quick profile): the
// core's request error; with LoadedRecords::Required the status text when the records failed to
// load; then "Profil bulunamadı.".
Subtask<Result<Profile>> snapshot_profile(const CoreService& core, Uuid id, LoadedRecords loaded);

}  // namespace zenvar
