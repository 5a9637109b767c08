#pragma once

// The CurseForge key commands. Each answers which key is in force afterwards: "user", "bundled"
// or "missing".

#include <string>

#include "commands/command_answer.h"
#include "commands/command_call.h"
#include "commands/command_task.h"
#include "platforms/curseforge_keys.h"

namespace zenvar {

struct CurseForgeSetKeyArguments {
  std::string key;
};

// Every one reaches the credential store on the pool for blocking work, never on the thread
// that delivered the call.

// curseforge_key_status: never fails (a key that cannot be read counts as none).
CommandTask<CurseForgeKeySource> curseforge_key_status(Call<NoArguments> call);

// curseforge_set_key: `key` checked for its form, verified with CurseForge and stored as the
// user's key, on the pool for blocking work; a failure leaves the stored key as it was.
CommandTask<CurseForgeKeySource> curseforge_set_key(Call<CurseForgeSetKeyArguments> call);

// curseforge_clear_key: removes the user's key and empties the CurseForge answer cache; a
// failure of the credential store fails the command with its text.
CommandTask<CurseForgeKeySource> curseforge_clear_key(Call<NoArguments> call);

}  // namespace zenvar

namespace zenvar::json {

template <>
struct RecordTraits<CurseForgeSetKeyArguments> : RecordOptions {
  static constexpr std::string_view name = "CurseForgeSetKeyArguments";
  static constexpr auto fields = std::make_tuple(field("key", &CurseForgeSetKeyArguments::key));
};

}  // namespace zenvar::json
