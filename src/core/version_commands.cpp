/*
 * Carries out the version, mod and folder commands on the App, each carry_out overload handling
 * one command. Checks come first, and a failed one returns a refusal before any job begins or any
 * file is removed. Installing and mod work then go to a job: begin_command_job hands out the
 * shares, the job takes them over by move, and finish_command_job receives the job with its status
 * text. Removing a version and opening a folder finish inside the call and answer with a snapshot.
 */
#include "core/version_commands.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <fmt/ranges.h>

#include "core/actions.h"
#include "core/command_lookups.h"
#include "core/handle_command.h"
#include "game/version_store.h"
#include "loaders/loader_dispatch.h"
#include "profiles/profile_folders.h"

namespace zenvar {

namespace {

// The folder of a target that lies in the selected profile's game folder, or nothing for the
// targets that do not need a profile.
std::optional<std::string_view> profile_subfolder(FolderTarget target) {
  // An empty string means the game folder itself, which differs from nullopt. With no default, a
  // target added without a case would run into std::unreachable, which is undefined behaviour.
  switch (target) {
    case FolderTarget::Profile:
      return "";
    case FolderTarget::Mods:
      return "mods";
    case FolderTarget::Shaderpacks:
      return "shaderpacks";
    case FolderTarget::Schematics:
      return "schematics";
    case FolderTarget::Saves:
      return "saves";
    case FolderTarget::Resourcepacks:
      return "resourcepacks";
    case FolderTarget::Screenshots:
      return "screenshots";
    case FolderTarget::Logs:
      return "logs";
    case FolderTarget::Config:
      return "config";
    case FolderTarget::Root:
    case FolderTarget::Shared:
    case FolderTarget::Backups:
    case FolderTarget::Zclient:
      return std::nullopt;
  }
  std::unreachable();
}

// The folder that OpenFolder opens, or "Bir profil seçin." for a target that needs the selected
// profile when none is listed as selected.
Result<std::filesystem::path> folder_of(const App& app, FolderTarget target) {
  // These targets are answered before the profile lookup, so they work even when no profile is
  // selected.
  switch (target) {
    case FolderTarget::Root:
      return app.data_dir;
    case FolderTarget::Shared:
      return app.data_dir / "minecraft";
    case FolderTarget::Zclient:
      // The client mod plays in a game folder of its own.
      return app.data_dir / "zclient" / "game";
    default:
      break;
  }
  std::optional<Profile> profile = selected_profile(app.records);
  if (!profile) return fail("Bir profil seçin.");
  // Has to return before profile_subfolder is dereferenced: that function gives nothing for
  // Backups, although this target still needs the profile for its id.
  if (target == FolderTarget::Backups) return app.data_dir / "backups" / profile->id.to_string();
  std::filesystem::path game_dir = profile_game_dir(app.data_dir, *profile);
  std::string_view subfolder = *profile_subfolder(target);
  // Mods gives game_dir / "mods", while Profile gives game_dir unchanged; appending an empty path
  // would add a trailing separator.
  return subfolder.empty() ? game_dir : game_dir / subfolder;
}

// Works as an allow-list: a loader added later is refused by ModJob until it is named here.
bool supports_mods(Loader loader) {
  return loader == Loader::Fabric || loader == Loader::Quilt || loader == Loader::NeoForge || loader == Loader::Forge;
}

}  // namespace

std::vector<std::string> profiles_using_version(const App& app, const Combination& combination) {
  std::vector<std::string> names;
  for (const Profile& profile : app.records.profiles) {
    if (profile.version != combination.mc) continue;
    bool uses = combination.loader == Loader::Vanilla ||
                (profile.loader == combination.loader && profile.loader_version == combination.loader_version);
    if (uses) names.push_back(profile.name);
  }
  return names;
}

CoreResult carry_out(App& app, command::InstallVersion command) {
  if (auto checked = checked_loader_version(command.combination); !checked) return refusal(checked.error());
  auto version = check_official_version(app, command.combination.mc);
  if (!version) return refusal(version.error());
  std::optional<Profile> listed = find_quick_entry(app, command.combination);
  // Reusing the listed entry keeps its id, so installing the same combination again does not add a
  // second entry.
  Profile entry = listed ? std::move(*listed) : new_quick_entry(command.combination);
  // The job adopts these records once the version is installed; until then the App keeps its own.
  State records = clone_state(app.records);
  records.selected_profile = entry.id;
  // A reused entry is found by its id and left in place; only a new one is appended. It is copied
  // here because the entry itself is moved into the job below.
  if (std::ranges::find(records.profiles, entry.id, &Profile::id) == records.profiles.end()) {
    records.profiles.push_back(entry);
  }
  CommandJobShares shares = begin_command_job(app);
  // The members of shares are moved out one by one; shares.job is left alone because
  // finish_command_job still needs it.
  job::InstallVersion job{std::move(shares.events), std::move(shares.data_dir), std::move(entry),
                          std::move(records),       std::move(*version),        std::move(shares.cancel),
                          std::move(shares.lock),   std::move(command.plan)};
  return finish_command_job(app, shares.job, "Sürüm ortak depoya indiriliyor…", std::move(job));
}

CoreResult carry_out(App& app, command::RemoveVersion command) {
  if (auto checked = checked_loader_version(command.combination); !checked) return refusal(checked.error());
  // Confirmation matters only when profiles use the version; with none listed, removal goes ahead
  // unconfirmed. Two users named A and B appear in the message as "A, B".
  if (!command.confirmed) {
    std::vector<std::string> users = profiles_using_version(app, command.combination);
    if (!users.empty()) {
      return std::unexpected(fmt::format("Sürüm şu girişler tarafından kullanılıyor: {}. Kaldırmak için açık onay gerekli; dünyalar korunur.",
                                         fmt::join(users, ", ")));
    }
  }
  // Runs on the core thread: only the version's own few files go.
  if (auto removed = remove_version_files(app.data_dir, command.combination, LoaderDispatch{}); !removed) {
    return refusal(removed.error());
  }
  set_status(app, "Sürüm kaldırıldı. Profil dünyaları ve ortak kaynaklar korundu.");
  return snapshot_reply(app);
}

CoreResult carry_out(App& app, command::SelectVersion command) {
  auto version = check_official_version(app, command.version_id);
  if (!version) return refusal(version.error());
  // Passes on the version that the official check returned, not the id from the command.
  return run_with_save_rule(app, action::SelectVersion{std::move(*version)});
}

CoreResult carry_out(App& app, command::ModJob command) {
  auto profile = find_profile(app, command.profile);
  if (!profile) return refusal(profile.error());
  // Checked before begin_command_job, so a Vanilla profile is refused without a job being started.
  if (!supports_mods(profile->loader)) {
    return refusal("Bu profil mod desteklemiyor; Fabric, Quilt, NeoForge veya Forge profili oluştur.");
  }
  CommandJobShares shares = begin_command_job(app);
  job::ModJob job{std::move(shares.events),  std::move(shares.data_dir), std::move(*profile),
                  std::move(command.job),    std::move(shares.cancel),   std::move(shares.lock)};
  return finish_command_job(app, shares.job, "Mod işlemi başlatıldı…", std::move(job));
}

CoreResult carry_out(App& app, command::OpenFolder command) {
  auto folder = folder_of(app, command.target);
  if (!folder) return refusal(folder.error());
  // A folder that cannot be opened becomes a refusal; the snapshot is returned only on success.
  if (auto opened = app.neighbours->open_folder(app.data_dir, *folder); !opened) return refusal(opened.error());
  return snapshot_reply(app);
}

}  // namespace zenvar
