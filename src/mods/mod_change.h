#pragma once

// One change of a profile's mods as the launcher carries it out and, after it was stopped, knows
// it again: its record (records/mod_change_record.h) kept in its staging folder and made durable
// before each step, its moves of files recorded as begun and as done, and what each name of a
// changed file holds now. A file at one of the change's names is the launcher's only when the
// record puts the launcher's file there and the bytes are the file's: all of them, or a start of
// them (an empty file included) while a move to that name was under way. A player's file under
// such a name, of other content or at a name the record does not put a file at, stays.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "foundation/error.h"
#include "records/mod_change_record.h"

namespace zenvar {

inline constexpr std::string_view kModChangeRecordName = "change.json";

// Which of a changed file's two names.
enum class ModFileSide : std::uint8_t { From, To };

// What a name holds of a changed file: nothing at all, all of its bytes (size and digest), a
// start of them (shorter, and the start of the whole file found at its other name, or empty), or
// anything else (another file, a link, a folder).
enum class HeldBytes : std::uint8_t { Nothing, Whole, Start, Other };

class ModChange {
 public:
  // Begins a change: its record is written into `staging` and made durable, before anything in
  // the mods folder is touched.
  static Result<ModChange> begin(const std::filesystem::path& game_dir, const std::filesystem::path& staging,
                                 ModChangeRecord record);

  // The change that a staging folder's record describes; none when there is no record, it cannot
  // be read, or it names anything but plain names and its own files: such a record proves nothing.
  static std::optional<ModChange> resume(const std::filesystem::path& game_dir, const std::filesystem::path& staging);

  const ModChangeRecord& record() const { return record_; }
  const std::filesystem::path& staging() const { return staging_; }
  std::size_t file_count() const { return record_.files.size(); }

  // Where a file's name on that side is: the staging folder or the mods folder, as the kind says.
  std::filesystem::path path(std::size_t file, ModFileSide side) const;

  // Moves a file towards `side` from its other name, never over an existing name (a drive without
  // hard links moves it by copy): the move is recorded as begun before its first step and as done
  // once it has ended. A failure of the move itself gives the system's error as a file error of
  // the two names.
  Status move(std::size_t file, ModFileSide side);

  // Records that the change is being undone, before its first undoing step.
  Status abandon();

  // Gives a staged install file its name in the mods folder: a hard link where the drive makes
  // them, which a failure leaves undone, else a recorded move.
  Status place(std::size_t file);

  // What the name holds of the file; the other name, when it holds the whole file, tells a start.
  HeldBytes held(std::size_t file, ModFileSide side) const;

  // Whether the launcher's own bytes of the file are at that name: the record puts them there
  // (the file's first name before any move of it ended, the name a move began towards, the name
  // it last ended at) and the name holds them (whole, or a start while a move towards it was under
  // way); or, for an install, the name is a second name of its staged file.
  bool launchers(std::size_t file, ModFileSide side) const;

  // The manifest's bytes now, compared with the record: the change's own manifest (written), the
  // one it began from, or neither.
  enum class ManifestState : std::uint8_t { After, Before, Neither };
  ManifestState manifest_state(std::string_view manifest_bytes) const;

  // Writes the manifest the change makes.
  Status write_manifest_after() const;

 private:
  ModChange(std::filesystem::path game_dir, std::filesystem::path staging, ModChangeRecord record)
      : game_dir_(std::move(game_dir)), staging_(std::move(staging)), record_(std::move(record)) {}

  Status write_record() const;

  // Where the record leaves the launcher's bytes of a file on that side, by its moves.
  enum class Claim : std::uint8_t { None, Resting, Arriving };
  Claim claim(std::size_t file, ModFileSide side) const;

  std::filesystem::path game_dir_;
  std::filesystem::path staging_;
  ModChangeRecord record_;
};

// Removes a change's staging folder with everything in it, its record last: a launcher stopped on
// the way leaves the record with what it still describes, or no record and nothing it described.
Status remove_change_folder(const std::filesystem::path& staging);

// The SHA-256 of a manifest's bytes, as a change's record keeps it.
std::string manifest_digest(std::string_view manifest_bytes);

}  // namespace zenvar
