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
#include "mods/mod_move_journal.h"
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

Result<std::vector<InstalledModEntry>> removal_of(const std::vector<InstalledModEntry>& manifest,
                                                  const std::string& project) {
  if (std::ranges::find(manifest, project, &InstalledModEntry::project_id) == manifest.end()) {
    return fail(std::string(kNotManaged));
  }
  for (const InstalledModEntry& entry : manifest) {
    if (entry.project_id != project && contains(entry.requires_, project)) {
      return fail("Başka modlar bu modu gerektiriyor.");
    }
  }
  std::map<std::string, const InstalledModEntry*> index;
  for (const InstalledModEntry& entry : manifest) index.emplace(entry.project_id, &entry);
  std::set<std::string> reached;
  collect_requirements(project, index, reached);
  const auto candidate = [&](const InstalledModEntry& entry) {
    return !entry.user_selected && reached.contains(entry.project_id);
  };
  std::set<std::string> still_needed;
  for (const InstalledModEntry& entry : manifest) {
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

Result<std::vector<InstalledModEntry>> checked_manifest(const fs::path& game_dir, const std::string& project) {
  if (auto checked = check_modrinth_id(project); !checked) return std::unexpected(checked.error());
  return validate_mod_manifest(game_dir);
}

// Moves the files back, the last one moved first.
Status move_back(const std::vector<std::pair<fs::path, fs::path>>& moved) {
  for (auto item = moved.rbegin(); item != moved.rend(); ++item) {
    if (auto back = platform::rename_no_replace(item->second, item->first); !back) {
      return fail("Mod kaldırma geri alınamadı", rename_error(back.error(), item->second, item->first));
    }
  }
  return {};
}

std::error_code system_code(int error_number) { return std::error_code(error_number, std::system_category()); }

// With both names on the file, the manifest is written to name the new one, and only then does
// the old name go: whenever the launcher stops, the file has the manifest's name (and perhaps the
// other one too, which recovery drops).
Status finish_linked_switch(const fs::path& game_dir, const std::vector<InstalledModEntry>& manifest,
                            const fs::path& old_name, const fs::path& new_name) {
  if (auto written = write_mod_manifest(game_dir, manifest); !written) {
    if (::unlink(new_name.c_str()) != 0) return std::unexpected(file_error(errno, new_name));
    return written;
  }
  if (::unlink(old_name.c_str()) != 0) return std::unexpected(file_error(errno, old_name));
  return {};
}

// Without hard links the file takes its new name in one move, then the manifest is written to
// name it. The move is recorded first in a staging folder of its own (ModMoveJournal), and so is
// a move back after a failure: a launcher stopped inside a move by copy leaves the start of the
// file under the other name, which recovery knows by that record and drops; one stopped between
// the move and the manifest leaves the file under the name the manifest does not give, which
// recovery, finding the manifest's name free and the content matching its digest, renames back.
Status switch_by_rename(const fs::path& game_dir, const std::vector<InstalledModEntry>& manifest,
                        const fs::path& old_name, const fs::path& new_name) {
  const fs::path staging = game_dir / (std::string(kModsSwitchPrefix) + Uuid::random_v4().to_string());
  if (::mkdir(staging.c_str(), 0755) != 0) return std::unexpected(file_error(errno, staging));
  ModMoveJournal journal(staging);
  const auto move = [&](const fs::path& from, const fs::path& to) -> Status {
    if (auto recorded = journal.begin(from, to); !recorded) return recorded;
    if (auto moved = platform::rename_no_replace(from, to, journal.copy_created()); !moved) {
      if (journal.failure()) return std::unexpected(*journal.failure());
      if (moved.error() == std::errc::file_exists) return fail(std::string(kTargetTaken));
      return std::unexpected(rename_error(moved.error(), from, to));
    }
    return {};
  };
  Status outcome = move(old_name, new_name);
  if (outcome) {
    if (auto written = write_mod_manifest(game_dir, manifest); !written) {
      if (auto back = move(new_name, old_name); !back) return back;
      outcome = std::move(written);
    }
  }
  std::error_code error;
  fs::remove_all(staging, error);
  if (error && outcome) return std::unexpected(file_error(error, staging));
  return outcome;
}

}  // namespace

Result<std::vector<InstalledModEntry>> plan_mod_removal(const fs::path& game_dir, const std::string& project) {
  if (auto checked = check_modrinth_id(project); !checked) return std::unexpected(checked.error());
  auto manifest = settled_mod_manifest(game_dir);
  if (!manifest) return manifest;
  return removal_of(*manifest, project);
}

Status remove_mods(const fs::path& game_dir, const std::string& project, bool remove_dependencies) {
  const auto lock = lock_mod_manifests();
  auto manifest = checked_manifest(game_dir, project);
  if (!manifest) return std::unexpected(manifest.error());
  if (auto recovered = recover_interrupted_mod_changes(game_dir, *manifest); !recovered) return recovered;
  auto removed = removal_of(*manifest, project);
  if (!removed) return std::unexpected(removed.error());
  if (!remove_dependencies) std::erase_if(*removed, [&](const auto& entry) { return entry.project_id != project; });
  std::vector<std::string> removed_ids;
  for (const InstalledModEntry& entry : *removed) removed_ids.push_back(entry.project_id);
  for (const InstalledModEntry& entry : *manifest) {
    if (contains(removed_ids, entry.project_id)) continue;
    if (std::ranges::any_of(entry.requires_, [&](const std::string& id) { return contains(removed_ids, id); })) {
      return fail("Kalan modlar kaldırılacak bir bağımlılığı kullanıyor.");
    }
  }
  const fs::path staging = game_dir / (std::string(kModsRemovePrefix) + Uuid::random_v4().to_string());
  if (::mkdir(staging.c_str(), 0755) != 0) return std::unexpected(file_error(errno, staging));

  std::vector<std::pair<fs::path, fs::path>> moved;
  Status outcome;
  for (const InstalledModEntry& entry : *removed) {
    const fs::path current = disabled_name(game_dir, entry);
    outcome = verify_mod_hash(current, entry.sha512, entry.sha1);
    if (!outcome) break;
    const fs::path staged = staging / current.filename();
    if (auto taken_out = platform::rename_no_replace(current, staged); !taken_out) {
      outcome = std::unexpected(rename_error(taken_out.error(), current, staged));
      break;
    }
    moved.emplace_back(current, staged);
  }
  if (outcome) {
    std::erase_if(*manifest, [&](const auto& entry) { return contains(removed_ids, entry.project_id); });
    outcome = write_mod_manifest(game_dir, *manifest);
  }
  if (!outcome) {
    if (auto back = move_back(moved); !back) return back;
  }
  std::error_code error;
  fs::remove_all(staging, error);
  if (error) return std::unexpected(file_error(error, staging));
  return outcome;
}

Status set_mod_enabled(const fs::path& game_dir, const std::string& project, bool enabled) {
  const auto lock = lock_mod_manifests();
  auto manifest = checked_manifest(game_dir, project);
  if (!manifest) return std::unexpected(manifest.error());
  if (auto recovered = recover_interrupted_mod_changes(game_dir, *manifest); !recovered) return recovered;
  if (!enabled) {
    for (const InstalledModEntry& entry : *manifest) {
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
  entry->enabled = enabled;
  const fs::path new_name = disabled_name(game_dir, *entry);
  auto present = lower_case_names(mods_folder(game_dir));
  if (!present) return std::unexpected(present.error());
  if (name_taken(*present, new_name.filename().string())) return fail(std::string(kTargetTaken));
  // link() refuses an existing name, so the check and the creation are one step.
  if (::link(old_name.c_str(), new_name.c_str()) == 0) return finish_linked_switch(game_dir, *manifest, old_name, new_name);
  const int refused = errno;
  if (refused == EEXIST) return fail(std::string(kTargetTaken));
  if (!platform::refuses_hard_links(refused)) {
    return std::unexpected(rename_error(system_code(refused), old_name, new_name));
  }
  return switch_by_rename(game_dir, *manifest, old_name, new_name);
}

}  // namespace zenvar
