/*
 * Keeps the record of a change on the drive in step with its file moves, and judges from that
 * record and the files themselves which bytes are the launcher's. A move is written down as begun,
 * carried out, then written down as done, so a stop at any point leaves a record that claim can
 * replay. held looks at what a name holds now, and launchers joins the two answers. Locations are
 * rebuilt by path() from plain names, which is why resume turns down a record that is not well
 * formed.
 */
#include "mods/mod_change.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#include "foundation/digest.h"
#include "foundation/files.h"
#include "mods/mod_file_checks.h"
#include "mods/mod_manifest_file.h"
#include "platform/file_ops.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxChangeRecordBytes = 8 * 1024 * 1024;

// Keeps a name read from a record inside the folder it is joined to: "../a.jar" is refused for its
// slash. A NUL is refused because c_str() would end the path there, and the system would act on a
// shorter name than the one checked.
bool plain_file_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// A switch has both names in the mods folder, so equal names would make source and destination one
// path. An install or removal has its two sides in different folders and may use the same name on
// both. Moves refer to files by index: with 2 files, 0 and 1 are accepted.
bool well_formed(const ModChangeRecord& record) {
  const bool names_plain = std::ranges::all_of(record.files, [&](const ModChangeFile& file) {
    return plain_file_name(file.from) && plain_file_name(file.to) &&
           (record.change != ModChangeKind::Switch || file.from != file.to);
  });
  const bool moves_known = std::ranges::all_of(
      record.moves, [&](const ModChangeMove& move) { return move.file < record.files.size(); });
  return names_plain && moves_known;
}

ModFileSide other(ModFileSide side) { return side == ModFileSide::From ? ModFileSide::To : ModFileSide::From; }

// Whether the path is a regular file (no link) holding all of the file's bytes.
bool holds_whole(const fs::path& path, const ModChangeFile& file) {
  struct stat info {};
  // lstat looks at the link itself, so a link to a matching file does not count. The size is
  // compared first, which spares reading the file when it already differs.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (static_cast<std::uint64_t>(info.st_size) != file.size) return false;
  return verify_mod_hash(path, file.sha512, file.sha1).has_value();
}

}  // namespace

Status remove_change_folder(const fs::path& staging) {
  std::error_code error;
  std::vector<fs::path> items;
  // Collects the paths first and deletes afterwards, because deleting entries while the iterator
  // is still running may or may not show up in it.
  for (fs::directory_iterator item(staging, error); !error && item != fs::directory_iterator(); item.increment(error)) {
    if (item->path().filename() != kModChangeRecordName) items.push_back(item->path());
  }
  // A folder that is already gone counts as removed, so the call can be repeated.
  if (error && error != std::errc::no_such_file_or_directory) return std::unexpected(file_error(error, staging));
  for (const fs::path& item : items) {
    fs::remove_all(item, error);
    if (error) return std::unexpected(file_error(error, item));
  }
  fs::remove_all(staging, error);
  if (error) return std::unexpected(file_error(error, staging));
  return {};
}

std::string manifest_digest(std::string_view manifest_bytes) {
  return hex_digest(DigestAlgorithm::Sha256, manifest_bytes);
}

Result<ModChange> ModChange::begin(const fs::path& game_dir, const fs::path& staging, ModChangeRecord record) {
  ModChange change(game_dir, staging, std::move(record));
  if (auto written = change.write_record(); !written) return std::unexpected(written.error());
  return change;
}

// An unreadable, unparsable or malformed record gives the same answer as a missing one. The moves
// read here are what claim works from after a restart.
std::optional<ModChange> ModChange::resume(const fs::path& game_dir, const fs::path& staging) {
  auto text = read_file(staging / kModChangeRecordName, kMaxChangeRecordBytes, FollowLinks::No);
  if (!text) return std::nullopt;
  auto record = parse_mod_change_record(*text);
  if (!record || !well_formed(*record)) return std::nullopt;
  return ModChange(game_dir, staging, std::move(*record));
}

// An install goes from staging to mods, a removal from mods to staging, and a switch stays in mods
// on both sides. For an install of a.jar, From is a.jar in the staging folder and To is its name
// in the mods folder. An index beyond the files throws from at().
fs::path ModChange::path(std::size_t file, ModFileSide side) const {
  const ModChangeFile& changed = record_.files.at(file);
  const std::string& name = side == ModFileSide::From ? changed.from : changed.to;
  const bool staged = (record_.change == ModChangeKind::Install && side == ModFileSide::From) ||
                      (record_.change == ModChangeKind::Removal && side == ModFileSide::To);
  return (staged ? staging_ : mods_folder(game_dir_)) / name;
}

Status ModChange::write_record() const {
  if (auto written = write_atomic(staging_ / kModChangeRecordName, serialize_mod_change_record(record_)); !written) {
    return written;
  }
  // The record's new name must be on the drive before the step it announces.
  if (auto synced = platform::sync_folder(staging_); !synced) return std::unexpected(file_error(synced.error(), staging_));
  return {};
}

// Must be on the drive as not done before the rename: if the launcher stops between the rename and
// the second write, claim still gives Arriving for the destination, and the file found there is
// recognised.
Status ModChange::move(std::size_t file, ModFileSide side) {
  record_.moves.push_back(
      ModChangeMove{.file = static_cast<std::uint32_t>(file), .back = side == ModFileSide::From, .done = false});
  if (auto recorded = write_record(); !recorded) return recorded;
  const fs::path from = path(file, other(side));
  const fs::path to = path(file, side);
  if (auto moved = platform::rename_no_replace(from, to); !moved) {
    // A failed move leaves nothing of the launcher's at the name (a copy it made goes with the
    // failure), so a file that another program has put there is not taken for the launcher's.
    record_.moves.pop_back();
    // The result is dropped because the failed move is the error to report.
    static_cast<void>(write_record());
    return std::unexpected(rename_error(moved.error(), from, to));
  }
  record_.moves.back().done = true;
  return write_record();
}

Status ModChange::abandon() {
  record_.abandoned = true;
  return write_record();
}

// link() fails with EEXIST on a taken name, so nothing is replaced. A link needs no move in the
// record, since launchers recognises it by its identity with the staged file.
Status ModChange::place(std::size_t file) {
  const fs::path staged = path(file, ModFileSide::From);
  const fs::path target = path(file, ModFileSide::To);
  if (::link(staged.c_str(), target.c_str()) == 0) return {};
  // Saved at once, as later calls may change errno. Errors other than a drive's refusal of hard
  // links, a taken name among them, end the placing without trying a move.
  const int refused = errno;
  if (!platform::refuses_hard_links(refused)) {
    return std::unexpected(rename_error(std::error_code(refused, std::system_category()), staged, target));
  }
  return move(file, ModFileSide::To);
}

// The size decides which test follows. For a file of 1000 bytes, 1000 found bytes are settled by
// the digest, 1200 are Other, 0 are Start, and 400 are Start if the other name holds the whole
// file and the comparison of the two confirms it. A file whose recorded size is 0 is settled by
// the digest as well.
HeldBytes ModChange::held(std::size_t file, ModFileSide side) const {
  const ModChangeFile& changed = record_.files.at(file);
  const fs::path here = path(file, side);
  struct stat info {};
  if (::lstat(here.c_str(), &info) != 0) return errno == ENOENT ? HeldBytes::Nothing : HeldBytes::Other;
  if (!S_ISREG(info.st_mode)) return HeldBytes::Other;
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size == changed.size) return holds_whole(here, changed) ? HeldBytes::Whole : HeldBytes::Other;
  if (size > changed.size) return HeldBytes::Other;
  if (size == 0) return HeldBytes::Start;
  const fs::path there = path(file, other(side));
  if (holds_whole(there, changed) && platform::copy_left_by_move(there, here) == platform::CopyLeft::Start) {
    return HeldBytes::Start;
  }
  return HeldBytes::Other;
}

// Replays the file's moves in order, starting with the bytes at From. An unfinished move leaves
// the claim of its source alone, as the bytes may still be there: a finished move to To followed
// by an unfinished one back gives Arriving for From and Resting for To.
ModChange::Claim ModChange::claim(std::size_t file, ModFileSide side) const {
  Claim from = Claim::Resting;
  Claim to = Claim::None;
  for (const ModChangeMove& move : record_.moves) {
    if (move.file != file) continue;
    Claim& destination = move.back ? from : to;
    Claim& source = move.back ? to : from;
    if (move.done) {
      destination = Claim::Resting;
      source = Claim::None;
    } else {
      destination = Claim::Arriving;
    }
  }
  return side == ModFileSide::From ? from : to;
}

bool ModChange::launchers(std::size_t file, ModFileSide side) const {
  const HeldBytes bytes = held(file, side);
  if (bytes != HeldBytes::Whole && bytes != HeldBytes::Start) return false;
  if (record_.change == ModChangeKind::Install && side == ModFileSide::To && bytes == HeldBytes::Whole) {
    // A hard link of the staged file: two names of one file the launcher made.
    const auto staged = platform::regular_file_identity(path(file, ModFileSide::From));
    // The first test matters: without it, two names that both have no identity would compare as
    // equal.
    if (staged && staged == platform::regular_file_identity(path(file, side))) return true;
  }
  switch (claim(file, side)) {
    case Claim::None: return false;
    // A start of the file is accepted where a move was under way, but not where the file should be
    // at rest.
    case Claim::Resting: return bytes == HeldBytes::Whole;
    case Claim::Arriving: return true;
  }
  return false;
}

// After is tested first, so a change that leaves the manifest's bytes as they were counts as
// written. It compares with freshly rendered bytes, so render_manifest has to keep giving what
// write_mod_manifest puts on the drive.
ModChange::ManifestState ModChange::manifest_state(std::string_view manifest_bytes) const {
  if (manifest_bytes == render_manifest(record_.manifest_after)) return ManifestState::After;
  if (manifest_digest(manifest_bytes) == record_.manifest_before) return ManifestState::Before;
  return ManifestState::Neither;
}

Status ModChange::write_manifest_after() const { return write_mod_manifest(game_dir_, record_.manifest_after); }

}  // namespace zenvar
