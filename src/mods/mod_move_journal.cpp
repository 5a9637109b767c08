/*
 * Keeps a list of file moves in a staging folder and later judges from it whether the file at a
 * move's target is the move's own. The order of calls matters: begin for one file, then its move
 * with the callback from copy_created, which fills in the copy's identity on the last entry. After
 * a stop, recorded_moves loads the list and left_by_recorded_move tests a target against one of
 * its entries.
 */
#include "mods/mod_move_journal.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <utility>

#include "foundation/files.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxMoveRecordBytes = 1024 * 1024;

// A name with a slash, or "..", could lead out of the folder it is joined to.
bool plain_file_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

Status ModMoveJournal::begin(const fs::path& from, const fs::path& to) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(from, error);
  if (error) return std::unexpected(file_error(error, from));
  const auto identity = platform::regular_file_identity(from);
  if (!identity) return std::unexpected(file_error(std::make_error_code(std::errc::invalid_argument), from));
  record_.moves.push_back(RecordedMove{.from = from.filename().string(),
                                       .to = to.filename().string(),
                                       .size = size,
                                       .device = identity->device,
                                       .inode = identity->inode,
                                       .copy_device = std::nullopt,
                                       .copy_inode = std::nullopt});
  return write();
}

// The callback holds `this`, so the journal must stay alive and in place until the move is over.
platform::CopyCreated ModMoveJournal::copy_created() {
  return [this](const platform::FileIdentity& copy) -> platform::FileStatus {
    if (record_.moves.empty()) return {};
    record_.moves.back().copy_device = copy.device;
    record_.moves.back().copy_inode = copy.inode;
    if (auto written = write(); !written) {
      // The callback can pass on only an error code, so the full error is kept for failure().
      failure_ = written.error();
      return std::unexpected(std::make_error_code(std::errc::io_error));
    }
    return {};
  };
}

Status ModMoveJournal::write() const {
  return write_atomic(staging_ / kModMovesName, serialize_move_record(record_));
}

std::vector<RecordedMove> recorded_moves(const fs::path& staging) {
  auto text = read_file(staging / kModMovesName, kMaxMoveRecordBytes, FollowLinks::No);
  if (!text) return {};
  auto record = parse_move_record(*text);
  if (!record) return {};
  if (!std::ranges::all_of(record->moves, [](const RecordedMove& move) {
        // Half a copy identity voids the whole record, because left_by_recorded_move tests only
        // copy_device before it reads both parts.
        return plain_file_name(move.from) && plain_file_name(move.to) &&
               move.copy_device.has_value() == move.copy_inode.has_value();
      })) {
    return {};
  }
  return std::move(record->moves);
}

bool left_by_recorded_move(const RecordedMove& move, const fs::path& from, const fs::path& to) {
  const auto found = platform::regular_file_identity(to);
  if (!found || found == platform::regular_file_identity(from)) return false;
  if (*found == platform::FileIdentity{move.device, move.inode}) return true;
  const bool copy_recorded = move.copy_device.has_value();
  if (copy_recorded && *found == platform::FileIdentity{*move.copy_device, *move.copy_inode}) return true;
  std::error_code error;
  const std::uintmax_t source_size = fs::file_size(from, error);
  if (error || source_size != move.size || platform::copy_left_by_move(from, to) != platform::CopyLeft::Start) {
    return false;
  }
  const std::uintmax_t copied = fs::file_size(to, error);
  // With a 5000-byte source, a matching 1200-byte start counts in either case, but an empty file
  // counts only while no copy is recorded.
  return !error && (copied > 0 || !copy_recorded);
}

}  // namespace zenvar
