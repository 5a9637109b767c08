/*
 * Takes one snapshot from the core and searches it for the id; the first failure ends the work.
 */
#include "commands/snapshot_profile.h"

#include "commands/core_reply.h"
#include "profiles/profile_folders.h"

namespace zenvar {

Subtask<Result<Profile>> snapshot_profile(const CoreService& core, Uuid id, LoadedRecords loaded) {
  const CoreResult snapshot = co_await ask_core(core, command::Snapshot{});
  if (!snapshot) co_return fail(snapshot.error());
  if (loaded == LoadedRecords::Required) {
    // Checked before the search, so unloaded records are not reported as a missing profile.
    if (Status records = require_loaded_records(snapshot); !records) co_return std::unexpected(records.error());
  }
  co_return find_profile_by_id(snapshot->state, id);
}

}  // namespace zenvar
