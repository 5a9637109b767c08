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
#include "mods/mod_file_checks.h"
#include "mods/mod_manifest_file.h"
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
    const std::string name = items->path().filename().string();
    if (name.starts_with(prefix) && fs::is_directory(fs::symlink_status(items->path()))) folders.push_back(items->path());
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

// The entries an install recorded before it moved files in; none when it moved nothing (or its
// record cannot be read, which proves nothing). Only entries whose names are safe count.
std::vector<InstalledModEntry> entries_moving_in(const fs::path& staging) {
  auto text = read_file(staging / kModsMovingInName, kMaxModManifestBytes, FollowLinks::No);
  if (!text) return {};
  auto record = parse_manifest(*text);
  if (!record) return {};
  std::erase_if(record->entries, [](const InstalledModEntry& entry) { return !check_manifest_entry(entry); });
  return std::move(record->entries);
}

// The files an unfinished install moved into the mods folder: a recorded entry that its staging
// folder no longer holds was moved under its name there, and one that it still holds may have
// been on its way, its copy begun under that name. A file the manifest does not name goes when its
// content is still the entry's, or the start of the staged file's.
Status remove_moved_in(const fs::path& game_dir, const fs::path& staging, const std::set<std::string, std::less<>>& named) {
  for (const InstalledModEntry& entry : entries_moving_in(staging)) {
    const fs::path target = disabled_name(game_dir, entry);
    if (named.contains(target.filename().string())) continue;
    const fs::path staged = staging / entry.filename;
    if (fs::exists(fs::symlink_status(staged))) {
      if (auto undone = platform::undo_interrupted_move(staged, target); !undone) {
        return std::unexpected(file_error(undone.error(), target));
      }
      continue;
    }
    if (!regular_file_id(target) || !verify_mod_hash(target, entry.sha512, entry.sha1)) continue;
    if (auto removed = unlink_file(target); !removed) return removed;
  }
  return {};
}

}  // namespace

Status record_mods_moving_in(const fs::path& staging, const std::vector<InstalledModEntry>& entries) {
  return write_atomic(staging / kModsMovingInName, render_manifest(entries));
}

Status recover_interrupted_mod_changes(const fs::path& game_dir, const std::vector<InstalledModEntry>& entries) {
  const fs::path mods = mods_folder(game_dir);
  std::set<std::string, std::less<>> named;
  for (const InstalledModEntry& entry : entries) named.insert(disabled_name(game_dir, entry).filename().string());

  auto installs = staging_folders(game_dir, ".mods-install-");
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
    if (auto removed = remove_moved_in(game_dir, staging, named); !removed) return removed;
    if (auto removed = remove_folder(staging); !removed) return removed;
  }

  auto removals = staging_folders(game_dir, ".mods-remove-");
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
    const fs::path enabled = mods / entry.filename;
    const fs::path disabled = mods / (entry.filename + ".disabled");
    const fs::path& named_file = entry.enabled ? enabled : disabled;
    const fs::path& other_name = entry.enabled ? disabled : enabled;
    // A rename by copy stopped half way, in either direction, leaves the start of the file (or all
    // of it) under the name it was going to: that copy goes, the whole file stays.
    for (const auto& [from, to] : {std::pair{&named_file, &other_name}, std::pair{&other_name, &named_file}}) {
      if (auto undone = platform::undo_interrupted_move(*from, *to); !undone) {
        return std::unexpected(file_error(undone.error(), *to));
      }
    }
    const auto named_id = regular_file_id(named_file);
    const auto other_id = regular_file_id(other_name);
    if (named_id && named_id == other_id) {
      if (auto removed = unlink_file(other_name); !removed) return removed;
    } else if (!named_id && other_id && !fs::exists(fs::symlink_status(named_file)) &&
               verify_mod_hash(other_name, entry.sha512, entry.sha1)) {
      // The manifest names the file under the name it was being given or taken from: the
      // manifest decides, so the file takes that name back.
      if (auto renamed = platform::rename_no_replace(other_name, named_file); !renamed) {
        return std::unexpected(rename_error(renamed.error(), other_name, named_file));
      }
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
