#pragma once

// What a mod change that moves files where the file system makes no hard links keeps in its
// staging folder to know its own files again after it was stopped: before each move begins, the
// record names the file, its size and its identity (kept by a rename), and once a move by copy
// has created its copy, that copy's identity. The record is made durable at each step. Recovery
// removes a file only when the record names it and it is still the file or the copy recorded; a
// player's file under the same name, empty, identical or otherwise, is never taken for it.

#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/error.h"
#include "platform/file_ops.h"
#include "records/mod_move_record.h"

namespace zenvar {

inline constexpr std::string_view kModMovesName = "moves.json";

class ModMoveJournal {
 public:
  // The record kept in `staging`, which holds no move yet.
  explicit ModMoveJournal(std::filesystem::path staging) : staging_(std::move(staging)) {}

  // Records that the file `from` is about to move to `to`, before the move's first step.
  Status begin(const std::filesystem::path& from, const std::filesystem::path& to);

  // Given to platform::rename_no_replace for the move last begun: records its copy's identity.
  platform::CopyCreated copy_created();

  // Why recording a copy failed, which then also failed its move; none otherwise.
  const std::optional<Error>& failure() const { return failure_; }

 private:
  Status write() const;

  std::filesystem::path staging_;
  MoveRecord record_;
  std::optional<Error> failure_;
};

// The moves recorded in a staging folder, in the order they began. None when there is no record,
// or it cannot be read, or it names anything but plain file names: such a record proves nothing.
std::vector<RecordedMove> recorded_moves(const std::filesystem::path& staging);

// Whether `to` holds what the recorded move of `from` left there: the moved file itself, the copy
// the move recorded, or a copy of which the launcher was stopped before all of it was written
// (`from` still of its recorded size, `to` the start of it and shorter; empty only while the
// record held no copy yet), which a file system that numbers its files anew after a restart
// (FAT, exFAT) no longer shows by its identity. A second name of `from` itself is not meant.
bool left_by_recorded_move(const RecordedMove& move, const std::filesystem::path& from,
                           const std::filesystem::path& to);

}  // namespace zenvar
