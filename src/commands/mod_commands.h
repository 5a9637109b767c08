#pragma once

// The commands for the mods of one profile: its mod list, planning an install and installing the
// confirmed plan, planning and carrying out a removal, and enabling or disabling a mod. Planning
// and reading run on the blocking pool; every change of the mods folder is a mod job of the core.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_call.h"
#include "commands/command_task.h"
#include "commands/shared_arguments.h"
#include "core/core_queue.h"
#include "foundation/event_emitter.h"
#include "mods/mod_download.h"
#include "mods/mod_manifest_file.h"
#include "mods/mod_plan.h"
#include "records/mods_progress.h"
#include "records/profile.h"

namespace zenvar {

inline constexpr std::string_view kModsProgressEvent = "zenvarlauncher://mods-progress";

struct ModsPlanArguments {
  Uuid id;
  std::vector<std::string> projects;
  std::optional<std::string> version_id;
};

struct ModProjectArguments {
  Uuid id;
  std::string project;
};

struct ModsRemoveArguments {
  Uuid id;
  std::string project;
  bool remove_dependencies = false;
  bool confirmed = false;
};

struct ModsSetEnabledArguments {
  Uuid id;
  std::string project;
  bool enabled = false;
};

CommandTask<ModList> mods_list(Call<IdArguments> call);
CommandTask<ModPlan> mods_plan(Call<ModsPlanArguments> call);
CommandTask<StateReply> mods_install(Call<PlanInstallArguments> call);
// The manifest entries that the removal would take away.
CommandTask<std::vector<InstalledModEntry>> mods_removal_plan(Call<ModProjectArguments> call);
CommandTask<StateReply> mods_remove(Call<ModsRemoveArguments> call);
CommandTask<StateReply> mods_set_enabled(Call<ModsSetEnabledArguments> call);

// The install step of Modrinth and CurseForge plans alike: checks the profile, takes the confirmed
// plan out of the store and hands it to the core as a mod job that runs `apply` on it.
using PlanApplier = Status (*)(const std::filesystem::path& data_dir, const Profile& profile, ModPlan plan,
                               const std::atomic<bool>& cancel, const ModStatusCallback& status,
                               const ModProgressCallback& progress);
CommandTask<StateReply> install_stored_plan(Call<PlanInstallArguments> call, PlanApplier apply);

// Emits each progress record as the window's mods-progress event.
void emit_mods_progress(EventEmitter* app, const ModsProgress& progress);

}  // namespace zenvar

namespace zenvar::json {

template <>
struct RecordTraits<ModsPlanArguments> : RecordOptions {
  static constexpr std::string_view name = "ModsPlanArguments";
  static constexpr auto fields =
      std::make_tuple(field("id", &ModsPlanArguments::id), field("projects", &ModsPlanArguments::projects),
                      field("versionId", &ModsPlanArguments::version_id, Absent::Optional));
};

template <>
struct RecordTraits<ModProjectArguments> : RecordOptions {
  static constexpr std::string_view name = "ModProjectArguments";
  static constexpr auto fields =
      std::make_tuple(field("id", &ModProjectArguments::id), field("project", &ModProjectArguments::project));
};

template <>
struct RecordTraits<ModsRemoveArguments> : RecordOptions {
  static constexpr std::string_view name = "ModsRemoveArguments";
  static constexpr auto fields =
      std::make_tuple(field("id", &ModsRemoveArguments::id), field("project", &ModsRemoveArguments::project),
                      field("removeDependencies", &ModsRemoveArguments::remove_dependencies),
                      field("confirmed", &ModsRemoveArguments::confirmed));
};

template <>
struct RecordTraits<ModsSetEnabledArguments> : RecordOptions {
  static constexpr std::string_view name = "ModsSetEnabledArguments";
  static constexpr auto fields =
      std::make_tuple(field("id", &ModsSetEnabledArguments::id), field("project", &ModsSetEnabledArguments::project),
                      field("enabled", &ModsSetEnabledArguments::enabled));
};

}  // namespace zenvar::json
