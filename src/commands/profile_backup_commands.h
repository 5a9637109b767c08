#pragma once

// The commands of the profile-protection box: back up the selected profile's game settings,
// restore its newest backup, and bring back the profiles whose folders are on disk but missing
// from the list. Each relays one request; the core does the work and its checks.

#include "commands/command_call.h"
#include "commands/command_task.h"
#include "records/snapshot.h"

namespace zenvar {

struct RestoreProfileArguments {
  bool confirmed = false;
};

CommandTask<StateReply> backup_profile(Call<NoArguments> call);
// `confirmed` goes to the core unchanged, which refuses a restore without it.
CommandTask<StateReply> restore_profile(Call<RestoreProfileArguments> call);
CommandTask<StateReply> recover_profiles(Call<NoArguments> call);

}  // namespace zenvar

namespace zenvar::json {

template <>
struct RecordTraits<RestoreProfileArguments> : RecordOptions {
  static constexpr std::string_view name = "RestoreProfileArguments";
  static constexpr auto fields = std::make_tuple(field("confirmed", &RestoreProfileArguments::confirmed));
};

}  // namespace zenvar::json
