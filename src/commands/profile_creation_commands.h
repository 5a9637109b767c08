#pragma once

// The commands that create a profile with a loader from the start: the profile wizard's
// create_wizard_profile, and create_configured_profile, which answers only once the creation job
// has ended. Both check a state snapshot first, so that a request bound to fail never reaches
// the core.

#include <optional>
#include <string>

#include "commands/command_call.h"
#include "commands/command_task.h"
#include "commands/subtask.h"
#include "core/core_queue.h"
#include "records/profile.h"
#include "records/snapshot.h"

namespace zenvar {

// The wizard's road, which the creation of a mod profile takes too: checks the snapshot, the
// name (at most 32 characters) and the official version list, settles the loader version and
// checks the appearance's pictures on the blocking pool, then asks the core to create the
// profile. Gives the core's reply or the first refusal.
Subtask<CoreResult> create_profile_with_loader(const CoreService& core, std::string name, std::string version_id,
                                               Loader loader, std::optional<std::string> loader_version,
                                               Appearance appearance);

struct CreateWizardProfileArguments {
  std::string name;
  std::string version_id;
  Loader loader = Loader::Vanilla;
  std::optional<std::string> loader_version;
  Appearance appearance;
};

struct CreateConfiguredProfileArguments {
  std::string name;
  std::string version_id;
  Loader loader = Loader::Vanilla;
  std::optional<std::string> loader_version;
  std::optional<Uuid> plan_id;
  bool confirmed = false;
};

CommandTask<StateReply> create_wizard_profile(Call<CreateWizardProfileArguments> call);
CommandTask<StateReply> create_configured_profile(Call<CreateConfiguredProfileArguments> call);

}  // namespace zenvar

namespace zenvar::json {

template <>
struct RecordTraits<CreateWizardProfileArguments> : RecordOptions {
  static constexpr std::string_view name = "CreateWizardProfileArguments";
  static constexpr auto fields =
      std::make_tuple(field("name", &CreateWizardProfileArguments::name),
                      field("versionId", &CreateWizardProfileArguments::version_id),
                      field("loader", &CreateWizardProfileArguments::loader),
                      field("loaderVersion", &CreateWizardProfileArguments::loader_version, Absent::Optional),
                      field("appearance", &CreateWizardProfileArguments::appearance));
};

template <>
struct RecordTraits<CreateConfiguredProfileArguments> : RecordOptions {
  static constexpr std::string_view name = "CreateConfiguredProfileArguments";
  static constexpr auto fields =
      std::make_tuple(field("name", &CreateConfiguredProfileArguments::name),
                      field("versionId", &CreateConfiguredProfileArguments::version_id),
                      field("loader", &CreateConfiguredProfileArguments::loader),
                      field("loaderVersion", &CreateConfiguredProfileArguments::loader_version, Absent::Optional),
                      field("planId", &CreateConfiguredProfileArguments::plan_id, Absent::Optional),
                      field("confirmed", &CreateConfiguredProfileArguments::confirmed));
};

}  // namespace zenvar::json
