#include "commands/appearance_commands.h"

#include "commands/core_reply.h"
#include "community/presence_state.h"
#include "foundation/data_dir.h"
#include "records/appearance_store.h"
#include "records/client_mode.h"

namespace zenvar {

// Both ask the core for a snapshot first and leave the file alone when the launcher's records
// failed to load, with one exception: a launcher refused the data folder's lock (by another
// launcher, which replaces the file only whole, or by a file system without file locks) still
// reads the appearance, which writes nothing, so that its refusal is shown in the player's
// language. The small file is read and written inside the task itself.

CommandTask<Preferences> read_appearance(Call<NoArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const CoreResult snapshot = co_await ask_core(**core, command::Snapshot{});
  const bool refused_the_lock = snapshot && snapshot->state.lock_refusal.has_value();
  if (Status loaded = require_loaded_records(snapshot); !loaded && !refused_the_lock) {
    co_return answer_failure(loaded.error());
  }
  co_return answer_of(read_appearance_file(resolve_data_dir()));
}

CommandTask<std::nullptr_t> save_appearance(Call<SaveAppearanceArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<SaveAppearanceArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  const Preferences& preferences = arguments->preferences;
  const CoreResult snapshot = co_await ask_core(**core, command::Snapshot{});
  if (Status loaded = require_loaded_records(snapshot); !loaded) co_return answer_failure(loaded.error());
  if (Status saved = save_appearance_file(resolve_data_dir(), preferences); !saved) {
    co_return answer_failure(saved.error());
  }
  set_presence_language(preferences.discord_language);
  ZCLIENT_INTERFACE.store(preferences.ui_mode == "zclient", std::memory_order_relaxed);
  presence_interface_changed();
  co_return nullptr;
}

}  // namespace zenvar
