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
#include "foundation/text.h"
#include "foundation/uuid.h"
#include "mods/mod_change.h"
#include "mods/mod_file_checks.h"
#include "mods/mod_manifest_file.h"
#include "mods/name_clash.h"
#include "platform/file_ops.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string, std::less<>>;
using enum ModFileSide;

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

// Whether a side's name lies in the mods folder, where a player's file under another case of the
// same name takes it too.
bool in_mods_folder(const ModChange& change, ModFileSide side) {
  const ModChangeKind kind = change.record().change;
  return kind == ModChangeKind::Switch || (kind == ModChangeKind::Install) == (side == To);
}

// Whether the file can be had at a side: it is whole there already (a player's file of the very
// same bytes serves as well as the launcher's, and stays as it is), or it is whole at its other
// name and the side is free (nothing there, or only a start of the launcher's own).
enum class Reach : std::uint8_t { There, Movable, Blocked };

Reach reach(const ModChange& change, std::size_t file, ModFileSide side, const Names& mods_names) {
  const HeldBytes here = change.held(file, side);
  if (here == HeldBytes::Whole) return Reach::There;
  const bool ours_here = change.launchers(file, side);
  const ModFileSide source = side == From ? To : From;
  const bool whole_source = change.launchers(file, source) && change.held(file, source) == HeldBytes::Whole;
  const bool free = here == HeldBytes::Nothing
                        ? !(in_mods_folder(change, side) && name_taken(mods_names, change.path(file, side).filename().string()))
                        : ours_here;
  return whole_source && free ? Reach::Movable : Reach::Blocked;
}

// Brings the launcher's file to a side that `reach` found it can be had at; an install's file is
// hard linked where the drive makes links.
Status bring(ModChange& change, std::size_t file, ModFileSide side, const Names& mods_names) {
  if (reach(change, file, side, mods_names) == Reach::There) return {};
  if (change.launchers(file, side)) {
    if (auto removed = unlink_file(change.path(file, side)); !removed) return removed;
  }
  if (change.record().change == ModChangeKind::Install && side == To) return change.place(file);
  return change.move(file, side);
}

bool reachable_everywhere(const ModChange& change, ModFileSide side, const Names& mods_names) {
  for (std::size_t file = 0; file < change.file_count(); ++file) {
    if (reach(change, file, side, mods_names) == Reach::Blocked) return false;
  }
  return true;
}

Status remove_launchers(const ModChange& change, ModFileSide side, const Names& keep = {}) {
  for (std::size_t file = change.file_count(); file-- > 0;) {
    const fs::path path = change.path(file, side);
    if (keep.contains(ascii_lower(path.filename().string())) || !change.launchers(file, side)) continue;
    if (auto removed = unlink_file(path); !removed) return removed;
  }
  return {};
}

Status bring_all(ModChange& change, ModFileSide side, const Names& mods_names) {
  for (std::size_t file = 0; file < change.file_count(); ++file) {
    if (auto brought = bring(change, file, side, mods_names); !brought) return brought;
  }
  return {};
}

// The names that the manifest now gives, ASCII lower-case.
Result<Names> manifest_names(const fs::path& game_dir) {
  auto entries = validate_mod_manifest(game_dir);
  if (!entries) return std::unexpected(entries.error());
  Names names;
  for (const InstalledModEntry& entry : *entries) names.insert(ascii_lower(disabled_name(game_dir, entry).filename().string()));
  return names;
}

// An install: finished when its manifest is not written yet and every file can be had in the
// mods folder, else undone. Gives whether the staging folder may go.
Result<bool> settle_install(ModChange& change, ModChange::ManifestState state, const fs::path& game_dir) {
  using enum ModChange::ManifestState;
  if (state == After) return true;
  auto present = lower_case_names(mods_folder(game_dir));
  if (!present) return std::unexpected(present.error());
  if (state == Before && !change.record().abandoned && reachable_everywhere(change, To, *present)) {
    if (auto brought = bring_all(change, To, *present); !brought) return std::unexpected(brought.error());
    if (auto written = change.write_manifest_after(); !written) return std::unexpected(written.error());
    return true;
  }
  // A manifest that moved on elsewhere may name a file of the same name: that one stays.
  Names keep;
  if (state == Neither) {
    auto named = manifest_names(game_dir);
    if (!named) return std::unexpected(named.error());
    keep = std::move(*named);
  }
  if (auto removed = remove_launchers(change, To, keep); !removed) return std::unexpected(removed.error());
  return true;
}

// A removal: finished (the launcher's files at the mods' names go, the manifest drops them)
// unless it was being undone and every file can be put back. A manifest that moved on elsewhere
// leaves the staged files where they are.
Result<bool> settle_removal(ModChange& change, ModChange::ManifestState state, const fs::path& game_dir) {
  using enum ModChange::ManifestState;
  if (state == Neither) return false;
  auto present = lower_case_names(mods_folder(game_dir));
  if (!present) return std::unexpected(present.error());
  if (state == Before && change.record().abandoned && reachable_everywhere(change, From, *present)) {
    if (auto brought = bring_all(change, From, *present); !brought) return std::unexpected(brought.error());
    return true;
  }
  if (auto removed = remove_launchers(change, From); !removed) return std::unexpected(removed.error());
  if (state == Before) {
    if (auto written = change.write_manifest_after(); !written) return std::unexpected(written.error());
  }
  return true;
}

// A switch: the file takes its new name, or its old one where it was being undone or the new
// name is a player's; the launcher's bytes under the other name go.
Result<bool> settle_switch(ModChange& change, ModChange::ManifestState state, const fs::path& game_dir) {
  using enum ModChange::ManifestState;
  if (state == Neither) return false;
  auto present = lower_case_names(mods_folder(game_dir));
  if (!present) return std::unexpected(present.error());
  ModFileSide side = state == Before && change.record().abandoned ? From : To;
  if (!reachable_everywhere(change, side, *present)) {
    // With the manifest naming the new name, nothing else is right: the folder stays as it is.
    if (state == After || side == From || !reachable_everywhere(change, From, *present)) return false;
    side = From;
  }
  if (auto brought = bring_all(change, side, *present); !brought) return std::unexpected(brought.error());
  if (auto removed = remove_launchers(change, side == To ? From : To); !removed) return std::unexpected(removed.error());
  if (side == To && state == Before) {
    if (auto written = change.write_manifest_after(); !written) return std::unexpected(written.error());
  }
  return true;
}

// A staging folder without a record that can be read. An install's holds only downloads, made
// before anything in the mods folder changed, and goes (with the second names of its files that
// an earlier launcher linked into the mods folder and the manifest does not give). A removal's or
// a switch's goes only when it holds nothing but its record's unfinished temporary files: nothing
// was moved yet.
Status settle_unrecorded(const fs::path& game_dir, const fs::path& staging, ModChangeKind kind, const Names& named) {
  std::error_code error;
  std::vector<fs::path> files;
  for (fs::directory_iterator items(staging, error); !error && items != fs::directory_iterator(); items.increment(error)) {
    files.push_back(items->path());
  }
  if (error) return std::unexpected(file_error(error, staging));
  if (kind != ModChangeKind::Install) {
    const std::string record_stem = fs::path(kModChangeRecordName).stem().string() + ".";
    for (const fs::path& file : files) {
      const std::string name = file.filename().string();
      if (!name.starts_with(record_stem) || !is_atomic_write_temporary(name)) return {};
    }
    return remove_folder(staging);
  }
  const fs::path mods = mods_folder(game_dir);
  for (const fs::path& file : files) {
    const auto staged = platform::regular_file_identity(file);
    if (!staged) continue;
    for (const std::string& name : {file.filename().string(), file.filename().string() + ".disabled"}) {
      if (named.contains(ascii_lower(name)) || platform::regular_file_identity(mods / name) != staged) continue;
      if (auto removed = unlink_file(mods / name); !removed) return removed;
    }
  }
  return remove_folder(staging);
}

Status settle_staging(const fs::path& game_dir, const fs::path& staging, ModChangeKind kind) {
  auto change = ModChange::resume(game_dir, staging);
  if (!change || change->record().change != kind) {
    auto named = manifest_names(game_dir);
    if (!named) return std::unexpected(named.error());
    return settle_unrecorded(game_dir, staging, kind, *named);
  }
  auto bytes = read_mod_manifest(game_dir);
  if (!bytes) return std::unexpected(bytes.error());
  const ModChange::ManifestState state = change->manifest_state(*bytes);
  Result<bool> settled = kind == ModChangeKind::Install   ? settle_install(*change, state, game_dir)
                         : kind == ModChangeKind::Removal ? settle_removal(*change, state, game_dir)
                                                          : settle_switch(*change, state, game_dir);
  if (!settled) return std::unexpected(settled.error());
  return *settled ? remove_change_folder(staging) : Status{};
}

// Gives a managed mod found only under the other of its two names the name the manifest gives it,
// by a switch with a record of its own, which a launcher stopped in the middle finishes.
Status restore_manifest_name(const fs::path& game_dir, const InstalledModEntry& entry, const fs::path& found,
                             const fs::path& named) {
  auto bytes = read_mod_manifest(game_dir);
  if (!bytes) return std::unexpected(bytes.error());
  auto entries = validate_mod_manifest(game_dir);
  if (!entries) return std::unexpected(entries.error());
  std::error_code error;
  const std::uintmax_t size = fs::file_size(found, error);
  if (error) return std::unexpected(file_error(error, found));
  const fs::path staging = game_dir / (std::string(kModsSwitchPrefix) + Uuid::random_v4().to_string());
  if (::mkdir(staging.c_str(), 0755) != 0) return std::unexpected(file_error(errno, staging));
  auto change = ModChange::begin(game_dir, staging,
                                 ModChangeRecord{.change = ModChangeKind::Switch,
                                                 .manifest_before = manifest_digest(*bytes),
                                                 .manifest_after = std::move(*entries),
                                                 .files = {ModChangeFile{.from = found.filename().string(),
                                                                         .to = named.filename().string(),
                                                                         .size = size,
                                                                         .sha512 = entry.sha512,
                                                                         .sha1 = entry.sha1}},
                                                 .moves = {},
                                                 .abandoned = false});
  if (!change) return std::unexpected(change.error());
  if (auto moved = change->move(0, To); !moved) return moved;
  return remove_change_folder(staging);
}

// Where a mod has both of its names on one file (a switch by hard link stopped before its old name
// went), the name the manifest does not give goes; where it has only the other name, it takes the
// manifest's.
Status settle_names(const fs::path& game_dir) {
  auto entries = validate_mod_manifest(game_dir);
  if (!entries) return std::unexpected(entries.error());
  const fs::path mods = mods_folder(game_dir);
  for (const InstalledModEntry& entry : *entries) {
    const fs::path named = disabled_name(game_dir, entry);
    const fs::path other_name = mods / (entry.enabled ? entry.filename + ".disabled" : entry.filename);
    const auto named_id = platform::regular_file_identity(named);
    const auto other_id = platform::regular_file_identity(other_name);
    if (named_id && named_id == other_id) {
      if (auto removed = unlink_file(other_name); !removed) return removed;
    } else if (!named_id && other_id && !fs::exists(fs::symlink_status(named)) &&
               verify_mod_hash(other_name, entry.sha512, entry.sha1)) {
      if (auto renamed = restore_manifest_name(game_dir, entry, other_name, named); !renamed) return renamed;
    }
  }
  return {};
}

}  // namespace

Status recover_interrupted_mod_changes(const fs::path& game_dir) {
  if (!validate_mod_manifest(game_dir)) return {};
  for (const auto& [prefix, kind] : {std::pair{kModsInstallPrefix, ModChangeKind::Install},
                                     std::pair{kModsSwitchPrefix, ModChangeKind::Switch},
                                     std::pair{kModsRemovePrefix, ModChangeKind::Removal}}) {
    auto folders = staging_folders(game_dir, prefix);
    if (!folders) return std::unexpected(folders.error());
    for (const fs::path& staging : *folders) {
      if (auto settled = settle_staging(game_dir, staging, kind); !settled) return settled;
    }
  }
  return settle_names(game_dir);
}

Result<std::vector<InstalledModEntry>> settled_mod_manifest(const fs::path& game_dir) {
  const auto lock = lock_mod_manifests();
  if (auto recovered = recover_interrupted_mod_changes(game_dir); !recovered) return std::unexpected(recovered.error());
  return validate_mod_manifest(game_dir);
}

Status settle_game_folder_mods(const fs::path& game_dir) {
  for (const fs::path& path : {game_dir, mods_folder(game_dir)}) {
    if (!refuse_links(path)) return {};
  }
  const auto lock = lock_mod_manifests();
  return recover_interrupted_mod_changes(game_dir);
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
