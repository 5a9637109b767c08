#pragma once

// The interface's look-and-feel preferences in appearance.json: read_appearance answers them,
// save_appearance stores a whole record and applies the chat-presence language and the
// client-mode flag at once.

#include <cstddef>

#include "commands/command_call.h"
#include "commands/command_task.h"
#include "records/preferences.h"

namespace zenvar {

struct SaveAppearanceArguments {
  Preferences preferences;
};

CommandTask<Preferences> read_appearance(Call<NoArguments> call);
CommandTask<std::nullptr_t> save_appearance(Call<SaveAppearanceArguments> call);

}  // namespace zenvar

namespace zenvar::json {

template <>
struct RecordTraits<SaveAppearanceArguments> : RecordOptions {
  static constexpr std::string_view name = "SaveAppearanceArguments";
  static constexpr auto fields = std::make_tuple(field("preferences", &SaveAppearanceArguments::preferences));
};

}  // namespace zenvar::json
