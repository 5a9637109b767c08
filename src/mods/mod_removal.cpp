/*
 * Removes managed mods from a game folder and switches them on or off, keeping the files and the
 * manifest in step. Both changes take the manifest lock, settle what an earlier run left, read the
 * manifest and check the file hashes before they touch anything. A removal moves files into a
 * staging folder under a record; a switch uses a hard link, or a recorded move where the drive has
 * no links. Where a failure cannot be undone, the staging folder and its record stay for recovery
 * to settle.
 */
#include "mods/mod_removal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include "foundation/files.h"
#include "foundation/uuid.h"
#include "mods/mod_file_checks.h"
#include "mods/mod_manifest_file.h"
#include "mods/mod_change.h"
#include "mods/mod_recovery.h"
#include "mods/name_clash.h"
#include "platform/file_ops.h"
#include "platforms/modrinth_api.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNotManaged = "Mod manifestte yok; harici dosyalar değiştirilemez.";
constexpr std::string_view kTargetTaken = "Hedef dosya zaten var; değiştirilmedi.";

bool contains(const std::vector<std::string>& ids, std::string_view id) { return std::ranges::find(ids, id) != ids.end(); }

// Gives the project and the requirements that go with it, in manifest order. If A requires B and
// C, and the user's own mod D requires C, removing A takes A and B, while C stays.
Result<std::vector<InstalledModEntry>> removal_of(const std::vector<InstalledModEntry>& manifest,
                                                  const std::string& project) {
  if (std::ranges::find(manifest, project, &InstalledModEntry::project_id) == manifest.end()) {
    return fail(std::string(kNotManaged));
  }
  for (const InstalledModEntry& entry : manifest) {
    // A disabled mod counts here as well, and an entry that lists itself does not block its own
    // removal.
    if (entry.project_id != project && contains(entry.requires_, project)) {
      return fail("Başka modlar bu modu gerektiriyor.");
    }
  }
  std::map<std::string, const InstalledModEntry*> index;
  // The index points into the caller's manifest, which must stay unchanged while it is in use; of
  // two entries with one id the first counts.
  for (const InstalledModEntry& entry : manifest) index.emplace(entry.project_id, &entry);
  std::set<std::string> reached;
  collect_requirements(project, index, reached);
  const auto candidate = [&](const InstalledModEntry& entry) {
    return !entry.user_selected && reached.contains(entry.project_id);
  };
  std::set<std::string> still_needed;
  for (const InstalledModEntry& entry : manifest) {
    // Only mods that stay for certain are starting points. Two candidates that require each other
    // therefore do not keep each other installed.
    if (entry.project_id == project || candidate(entry)) continue;
    collect_requirements(entry.project_id, index, still_needed);
  }
  std::vector<InstalledModEntry> removed;
  for (const InstalledModEntry& entry : manifest) {
    if (entry.project_id == project || (candidate(entry) && !still_needed.contains(entry.project_id))) {
      removed.push_back(entry);
    }
  }
  return removed;
}

std::error_code system_code(int error_number) { return std::error_code(error_number, std::system_category()); }

// With both names on the file, the manifest is written to name the new one, and only then does
// the old name go: whenever the launcher stops, the file has the manifest's name (and perhaps the
// other one too, which recovery drops).
Status finish_linked_switch(const fs::path& game_dir, const std::vector<InstalledModEntry>& manifest,
                            const fs::path& old_name, const fs::path& new_name) {
  if (auto written = write_mod_manifest(game_dir, manifest); !written) {
    // Dropping the new name leaves the file under its old one alone. If that fails too, its error
    // is returned in place of the write's.
    if (::unlink(new_name.c_str()) != 0) return std::unexpected(file_error(errno, new_name));
    return written;
  }
  if (::unlink(old_name.c_str()) != 0) return std::unexpected(file_error(errno, old_name));
  return {};
}

// The record of a change that takes the files of these entries from `names` in the mods folder to
// their names in the staging folder or in the mods folder (`targets`), and makes `after` the
// manifest.
Result<ModChangeRecord> change_record(ModChangeKind kind, const fs::path& game_dir, const std::vector<fs::path>& names,
                                      const std::vector<std::string>& targets,
                                      const std::vector<InstalledModEntry>& entries,
                                      std::vector<InstalledModEntry> after) {
  // The digest ties the record to the manifest as it is now; recovery compares against it to tell
  // whether the new manifest was written. The lock must be held from here until the change ends.
  auto before = read_mod_manifest(game_dir);
  if (!before) return std::unexpected(before.error());
  ModChangeRecord record{.change = kind,
                         .manifest_before = manifest_digest(*before),
                         .manifest_after = std::move(after),
                         .files = {},
                         .moves = {},
                         .abandoned = false};
  // The three lists run in parallel: names[i] and targets[i] belong to entries[i], so neither may
  // be shorter than entries.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::error_code error;
    // The size comes from the file on disk but the hashes come from the manifest, so callers
    // verify the file against its entry first.
    const std::uintmax_t size = fs::file_size(names[i], error);
    if (error) return std::unexpected(file_error(error, names[i]));
    record.files.push_back(ModChangeFile{.from = names[i].filename().string(),
                                         .to = targets[i],
                                         .size = size,
                                         .sha512 = entries[i].sha512,
                                         .sha1 = entries[i].sha1});
  }
  return record;
}

Status make_staging(const fs::path& staging) {
  // mkdir fails on a name that exists, so a staging folder made here starts out empty.
  if (::mkdir(staging.c_str(), 0755) != 0) return std::unexpected(file_error(errno, staging));
  return {};
}

Status remove_staging(const fs::path& staging, Status outcome) {
  // An earlier failure outranks one from the cleanup; the cleanup's own error is returned only
  // when the change itself succeeded.
  if (auto removed = remove_change_folder(staging); !removed && outcome) return removed;
  return outcome;
}

// Without hard links the file takes its new name in one recorded move, then the manifest is
// written to name it; a failure of the write moves it back, recorded too. A launcher stopped on
// the way leaves the record, by which the next start finishes the switch, or finishes undoing it.
Status switch_by_move(const fs::path& game_dir, const InstalledModEntry& entry, std::vector<InstalledModEntry> manifest,
                      const fs::path& old_name, const fs::path& new_name) {
  // Recovery finds the folder by this prefix followed by a written UUID, directly inside the game
  // folder, so the name and the place must both stay in that form.
  const fs::path staging = game_dir / (std::string(kModsSwitchPrefix) + Uuid::random_v4().to_string());
  if (auto made = make_staging(staging); !made) return made;
  auto record = change_record(ModChangeKind::Switch, game_dir, {old_name}, {new_name.filename().string()}, {entry},
                              std::move(manifest));
  if (!record) return remove_staging(staging, std::unexpected(record.error()));
  auto change = ModChange::begin(game_dir, staging, std::move(*record));
  if (!change) return remove_staging(staging, std::unexpected(change.error()));
  if (auto moved = change->move(0, ModFileSide::To); !moved) {
    // A failed move leaves nothing of its own at the new name: whatever is there took it meanwhile.
    const bool taken = fs::exists(fs::symlink_status(new_name));
    return remove_staging(staging, taken ? fail(std::string(kTargetTaken)) : std::move(moved));
  }
  Status outcome = change->write_manifest_after();
  if (!outcome) {
    // Abandoning is recorded before the file moves back. Otherwise a stop in between would make
    // recovery finish the switch instead of undoing it. Both early returns here keep the staging
    // folder, since its record is still needed.
    if (auto abandoned = change->abandon(); !abandoned) return abandoned;
    if (auto back = change->move(0, ModFileSide::From); !back) return back;
  }
  return remove_staging(staging, std::move(outcome));
}

}  // namespace

Result<std::vector<InstalledModEntry>> plan_mod_removal(const fs::path& game_dir, const std::string& project) {
  if (auto checked = check_modrinth_id(project); !checked) return std::unexpected(checked.error());
  // The lock is released again when this call returns, so the answer is a preview; remove_mods
  // works the set out anew under its own lock.
  auto manifest = settled_mod_manifest(game_dir);
  if (!manifest) return manifest;
  return removal_of(*manifest, project);
}

Status remove_mods(const fs::path& game_dir, const std::string& project, bool remove_dependencies) {
  const auto lock = lock_mod_manifests();
  if (auto checked = check_modrinth_id(project); !checked) return std::unexpected(checked.error());
  if (auto recovered = recover_interrupted_mod_changes(game_dir); !recovered) return recovered;
  auto manifest = validate_mod_manifest(game_dir);
  if (!manifest) return std::unexpected(manifest.error());
  auto removed = removal_of(*manifest, project);
  if (!removed) return std::unexpected(removed.error());
  // Without the dependencies only the project's own entry is left to remove, and mods that nothing
  // requires any longer stay in the manifest.
  if (!remove_dependencies) std::erase_if(*removed, [&](const auto& entry) { return entry.project_id != project; });
  std::vector<std::string> removed_ids;
  for (const InstalledModEntry& entry : *removed) removed_ids.push_back(entry.project_id);
  // removal_of looked only at mods that require the project itself; this covers the requirers of
  // every mod about to go.
  for (const InstalledModEntry& entry : *manifest) {
    if (contains(removed_ids, entry.project_id)) continue;
    if (std::ranges::any_of(entry.requires_, [&](const std::string& id) { return contains(removed_ids, id); })) {
      return fail("Kalan modlar kaldırılacak bir bağımlılığı kullanıyor.");
    }
  }
  std::vector<fs::path> current;
  std::vector<std::string> staged_names;
  for (const InstalledModEntry& entry : *removed) {
    current.push_back(disabled_name(game_dir, entry));
    // All files are verified before the staging folder is made, so a mismatch in the last one
    // still leaves the game folder unchanged.
    if (auto verified = verify_mod_hash(current.back(), entry.sha512, entry.sha1); !verified) return verified;
    staged_names.push_back(current.back().filename().string());
  }
  std::vector<InstalledModEntry> remaining = *manifest;
  std::erase_if(remaining, [&](const auto& entry) { return contains(removed_ids, entry.project_id); });

  const fs::path staging = game_dir / (std::string(kModsRemovePrefix) + Uuid::random_v4().to_string());
  if (auto made = make_staging(staging); !made) return made;
  auto record = change_record(ModChangeKind::Removal, game_dir, current, staged_names, *removed, std::move(remaining));
  if (!record) return remove_staging(staging, std::unexpected(record.error()));
  auto change = ModChange::begin(game_dir, staging, std::move(*record));
  if (!change) return remove_staging(staging, std::unexpected(change.error()));

  // The files move out, the manifest is written, and only then do they go with the staging
  // folder; a failure on the way moves back what moved, recorded as the moves out were.
  std::size_t moved = 0;
  Status outcome;
  // After a break, moved is the index of the file that failed and so also the number of files
  // already out.
  for (; moved < change->file_count(); ++moved) {
    outcome = change->move(moved, ModFileSide::To);
    if (!outcome) break;
  }
  if (outcome) outcome = change->write_manifest_after();
  if (!outcome) {
    // Recovery finishes a removal whose record is not marked as abandoned, so the mark must be
    // written before the first file goes back.
    if (auto abandoned = change->abandon(); !abandoned) return abandoned;
    // Goes back from the last file moved. With three files and the third failing, moved is 2 and
    // files 1 and 0 return; after a failed manifest write it is 3 and all return.
    while (moved-- > 0) {
      if (auto back = change->move(moved, ModFileSide::From); !back) {
        // The staging folder is kept here because it may still hold the only copy of a mod.
        return fail("Mod kaldırma geri alınamadı", back.error());
      }
    }
  }
  return remove_staging(staging, std::move(outcome));
}

Status set_mod_enabled(const fs::path& game_dir, const std::string& project, bool enabled) {
  const auto lock = lock_mod_manifests();
  if (auto checked = check_modrinth_id(project); !checked) return std::unexpected(checked.error());
  if (auto recovered = recover_interrupted_mod_changes(game_dir); !recovered) return recovered;
  auto manifest = validate_mod_manifest(game_dir);
  if (!manifest) return std::unexpected(manifest.error());
  if (!enabled) {
    for (const InstalledModEntry& entry : *manifest) {
      // Only enabled mods stand in the way of disabling; one that is itself disabled does not,
      // unlike in a removal.
      if (entry.enabled && entry.project_id != project && contains(entry.requires_, project)) {
        return fail("Etkin modlar bu bağımlılığı kullanıyor; önce onları devre dışı bırakın.");
      }
    }
  }
  const auto entry = std::ranges::find(*manifest, project, &InstalledModEntry::project_id);
  if (entry == manifest->end()) return fail(std::string(kNotManaged));
  if (entry->enabled == enabled) return {};
  const fs::path old_name = disabled_name(game_dir, *entry);
  if (auto verified = verify_mod_hash(old_name, entry->sha512, entry->sha1); !verified) return verified;
  // The entry lies inside the manifest, so this sets both the state that will be written and the
  // name disabled_name gives next: a.jar before, a.jar.disabled after, when disabling.
  entry->enabled = enabled;
  const fs::path new_name = disabled_name(game_dir, *entry);
  auto present = lower_case_names(mods_folder(game_dir));
  if (!present) return std::unexpected(present.error());
  // The comparison ignores case, so a player's file that differs from the new name only in case
  // also stops the switch; link() alone would miss it on a case-sensitive drive.
  if (name_taken(*present, new_name.filename().string())) return fail(std::string(kTargetTaken));
  // link() refuses an existing name, so the check and the creation are one step.
  if (::link(old_name.c_str(), new_name.c_str()) == 0) return finish_linked_switch(game_dir, *manifest, old_name, new_name);
  // Saved at once, because later calls may overwrite errno.
  const int refused = errno;
  if (refused == EEXIST) return fail(std::string(kTargetTaken));
  // Only a drive that cannot make hard links leads on to the recorded move; other errors end the
  // switch with the file still under its old name.
  if (!platform::refuses_hard_links(refused)) {
    return std::unexpected(rename_error(system_code(refused), old_name, new_name));
  }
  return switch_by_move(game_dir, *entry, *manifest, old_name, new_name);
}

}  // namespace zenvar
