#include "commands/appearance_commands.h"

#include "commands/core_reply.h"
#include "community/presence_state.h"
#include "foundation/data_dir.h"
#include "records/appearance_store.h"
#include "records/client_mode.h"

namespace zenvar {

// Both ask the core for a snapshot first and leave the file alone when the launcher's records
// failed to load. The small file is read and written inside the task itself.

CommandTask read_appearance(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const CoreResult snapshot = co_await ask_core(**core, command::Snapshot{});
  if (Status loaded = require_loaded_records(snapshot); !loaded) co_return answer_failure(loaded.error());
  const Result<Preferences> preferences = read_appearance_file(resolve_data_dir());
  if (!preferences) co_return answer_failure(preferences.error());
  co_return serialize_preferences(*preferences, json::Form::Compact);
}

CommandTask save_appearance(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<Preferences> preferences = call.argument<Preferences>("preferences");
  if (!preferences) co_return answer_failure(preferences.error());
  const CoreResult snapshot = co_await ask_core(**core, command::Snapshot{});
  if (Status loaded = require_loaded_records(snapshot); !loaded) co_return answer_failure(loaded.error());
  if (Status saved = save_appearance_file(resolve_data_dir(), *preferences); !saved) {
    co_return answer_failure(saved.error());
  }
  set_presence_language(preferences->discord_language);
  ZCLIENT_INTERFACE.store(preferences->ui_mode == "zclient", std::memory_order_relaxed);
  presence_interface_changed();
  co_return answer_null();
}

}  // namespace zenvar
