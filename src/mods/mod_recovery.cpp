#include "mods/mod_recovery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "foundation/files.h"
#include "foundation/uuid.h"
#include "mods/mod_file_checks.h"
#include "mods/mod_manifest_file.h"
#include "mods/mod_move_journal.h"
#include "platform/file_ops.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;

struct FileId {
  dev_t device;
  ino_t inode;
  friend bool operator==(const FileId&, const FileId&) = default;
};

std::optional<FileId> regular_file_id(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileId{info.st_dev, info.st_ino};
}

Result<std::vector<fs::path>> staging_folders(const fs::path& game_dir, std::string_view prefix) {
  std::vector<fs::path> folders;
  std::error_code error;
  fs::directory_iterator items(game_dir, error);
  if (error) return error == std::errc::no_such_file_or_directory ? Result<std::vector<fs::path>>(folders)
                                                                  : std::unexpected(file_error(error, game_dir));
  for (; !error && items != fs::directory_iterator(); items.increment(error)) {
    // Only the launcher's own names: the prefix and the UUID it drew. A folder of the player's
    // whose name merely starts the same way is theirs.
    const std::string name = items->path().filename().string();
    if (name.starts_with(prefix) && is_written_uuid(std::string_view(name).substr(prefix.size())) &&
        fs::is_directory(fs::symlink_status(items->path()))) {
      folders.push_back(items->path());
    }
  }
  if (error) return std::unexpected(file_error(error, game_dir));
  return folders;
}

Result<std::vector<fs::path>> files_in(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  fs::directory_iterator items(folder, error);
  for (; !error && items != fs::directory_iterator(); items.increment(error)) files.push_back(items->path());
  if (error) return std::unexpected(file_error(error, folder));
  return files;
}

Status unlink_file(const fs::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return std::unexpected(file_error(errno, path));
  return {};
}

Status remove_folder(const fs::path& folder) {
  std::error_code error;
  fs::remove_all(folder, error);
  if (error) return std::unexpected(file_error(error, folder));
  return {};
}

// The files an unfinished install moved into the mods folder, or was moving there, by its record:
// each goes unless the manifest names it.
Status remove_moved_in(const fs::path& mods, const fs::path& staging, const std::set<std::string, std::less<>>& named) {
  for (const RecordedMove& move : recorded_moves(staging)) {
    if (named.contains(move.to) || !left_by_recorded_move(move, staging / move.from, mods / move.to)) continue;
    if (auto removed = unlink_file(mods / move.to); !removed) return removed;
  }
  return {};
}

// An enabling or disabling by a move, stopped before its staging folder went. Every move but the
// last one it recorded was over. When the last one left its copy (or the moved file) beside its
// still present source, the move is finished where the copy is whole and the manifest already
// gives it its name, the source going; otherwise the copy goes, and a file left under the name
// the manifest does not give then takes the manifest's name.
Status settle_unfinished_switch(const fs::path& mods, const fs::path& staging,
                                const std::set<std::string, std::less<>>& named) {
  const std::vector<RecordedMove> moves = recorded_moves(staging);
  if (moves.empty()) return {};
  const RecordedMove& last = moves.back();
  const fs::path from = mods / last.from;
  const fs::path to = mods / last.to;
  if (!fs::exists(fs::symlink_status(from)) || !left_by_recorded_move(last, from, to)) return {};
  if (named.contains(last.to) && platform::copy_left_by_move(from, to) == platform::CopyLeft::Whole) {
    if (platform::regular_file_identity(from) != platform::FileIdentity{last.device, last.inode}) return {};
    return unlink_file(from);
  }
  return unlink_file(to);
}

// Moves a mod file from one of its names to the other as an enabling or disabling does where
// there are no hard links: recorded first in a staging folder of its own, so that a move by copy
// stopped half way is settled by settle_unfinished_switch.
Status recorded_switch_move(const fs::path& game_dir, const fs::path& from, const fs::path& to) {
  const fs::path staging = game_dir / (std::string(kModsSwitchPrefix) + Uuid::random_v4().to_string());
  if (::mkdir(staging.c_str(), 0755) != 0) return std::unexpected(file_error(errno, staging));
  ModMoveJournal journal(staging);
  if (auto recorded = journal.begin(from, to); !recorded) return recorded;
  if (auto moved = platform::rename_no_replace(from, to, journal.copy_created()); !moved) {
    if (journal.failure()) return std::unexpected(*journal.failure());
    return std::unexpected(rename_error(moved.error(), from, to));
  }
  return remove_folder(staging);
}

}  // namespace

Status recover_interrupted_mod_changes(const fs::path& game_dir, const std::vector<InstalledModEntry>& entries) {
  const fs::path mods = mods_folder(game_dir);
  std::set<std::string, std::less<>> named;
  for (const InstalledModEntry& entry : entries) named.insert(disabled_name(game_dir, entry).filename().string());

  auto installs = staging_folders(game_dir, kModsInstallPrefix);
  if (!installs) return std::unexpected(installs.error());
  for (const fs::path& staging : *installs) {
    auto staged = files_in(staging);
    if (!staged) return std::unexpected(staged.error());
    for (const fs::path& file : *staged) {
      const auto staged_id = regular_file_id(file);
      if (!staged_id) continue;
      for (const std::string& name : {file.filename().string(), file.filename().string() + ".disabled"}) {
        if (named.contains(name) || regular_file_id(mods / name) != staged_id) continue;
        if (auto removed = unlink_file(mods / name); !removed) return removed;
      }
    }
    if (auto removed = remove_moved_in(mods, staging, named); !removed) return removed;
    if (auto removed = remove_folder(staging); !removed) return removed;
  }

  auto switches = staging_folders(game_dir, kModsSwitchPrefix);
  if (!switches) return std::unexpected(switches.error());
  for (const fs::path& staging : *switches) {
    if (auto settled = settle_unfinished_switch(mods, staging, named); !settled) return settled;
    if (auto removed = remove_folder(staging); !removed) return removed;
  }

  auto removals = staging_folders(game_dir, kModsRemovePrefix);
  if (!removals) return std::unexpected(removals.error());
  for (const fs::path& staging : *removals) {
    auto moved = files_in(staging);
    if (!moved) return std::unexpected(moved.error());
    for (const fs::path& file : *moved) {
      const std::string name = file.filename().string();
      if (!named.contains(name)) continue;
      // A move back that was stopped half way leaves the start of the file in the mods folder.
      if (auto undone = platform::undo_interrupted_move(file, mods / name); !undone) {
        return std::unexpected(file_error(undone.error(), mods / name));
      }
      if (regular_file_id(mods / name)) continue;
      if (auto back = platform::rename_no_replace(file, mods / name); !back) {
        return std::unexpected(rename_error(back.error(), file, mods / name));
      }
    }
    if (auto removed = remove_folder(staging); !removed) return removed;
  }

  for (const InstalledModEntry& entry : entries) {
    const fs::path named_file = disabled_name(game_dir, entry);
    const fs::path other_name = mods / (entry.enabled ? entry.filename + ".disabled" : entry.filename);
    const auto named_id = regular_file_id(named_file);
    const auto other_id = regular_file_id(other_name);
    if (named_id && named_id == other_id) {
      // The same file under both names: a linked switch stopped before its old name went.
      if (auto removed = unlink_file(other_name); !removed) return removed;
    } else if (!named_id && other_id && !fs::exists(fs::symlink_status(named_file)) &&
               verify_mod_hash(other_name, entry.sha512, entry.sha1)) {
      // The mod was moved to its other name and the manifest not yet written: the manifest
      // decides, so the file takes that name back, by a move recorded as a switch's is.
      if (auto renamed = recorded_switch_move(game_dir, other_name, named_file); !renamed) return renamed;
    }
  }
  return {};
}

Result<std::vector<InstalledModEntry>> settled_mod_manifest(const fs::path& game_dir) {
  const auto lock = lock_mod_manifests();
  auto entries = validate_mod_manifest(game_dir);
  if (!entries) return entries;
  if (auto recovered = recover_interrupted_mod_changes(game_dir, *entries); !recovered) {
    return std::unexpected(recovered.error());
  }
  return entries;
}

Status settle_game_folder_mods(const fs::path& game_dir) {
  for (const fs::path& path : {game_dir, mods_folder(game_dir)}) {
    if (!refuse_links(path)) return {};
  }
  const auto lock = lock_mod_manifests();
  const auto entries = validate_mod_manifest(game_dir);
  if (!entries) return {};
  return recover_interrupted_mod_changes(game_dir, *entries);
}

void settle_interrupted_mod_changes(const fs::path& data_dir) {
  std::vector<fs::path> game_folders;
  if (refuse_links(data_dir / "zclient")) game_folders.push_back(data_dir / "zclient" / "game");
  if (refuse_links(data_dir / "instances")) {
    for (const fs::directory_entry& folder : folder_entries(data_dir / "instances")) {
      std::error_code error;
      if (folder.symlink_status(error).type() == fs::file_type::directory) game_folders.push_back(folder.path());
    }
  }
  for (const fs::path& game_dir : game_folders) static_cast<void>(settle_game_folder_mods(game_dir));
}

}  // namespace zenvar
