#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"

namespace zenvar {

// The place inside the target folder that an archive entry's name stands for.
struct EntryPath {
  std::vector<std::string> components;  // plain names, none "." or ".."; empty: the target itself
  bool folder = false;                   // the name ends with "/" or "\"

  // The entry's place below the target folder, as a message names it.
  std::filesystem::path below(const std::filesystem::path& target_folder) const;

  friend bool operator==(const EntryPath&, const EntryPath&) = default;
};

// Reads an entry name as a path that stays inside the target folder: "/" and "\" both
// separate components, "." components and empty ones are dropped, and ".." may only undo an
// earlier component. None for a name holding a NUL, starting with a drive ("C:") or a root, or
// climbing above the top.
std::optional<EntryPath> enclosed_entry_path(std::string_view name);

// Unpacks a zip archive into the target folder (created when missing), entry by entry in the
// archive's order. Entries whose names begin with one of the skip prefixes (byte for byte) are
// left out; a name that would leave the target fails with "Arşivde geçersiz yol". Folders and
// files are created below the target without ever following a link that is already there,
// files afresh; an entry that describes a symbolic link is not created at all. An entry whose
// content does not match its CRC-32 fails. The cancel flag is looked at before each entry and
// between the pieces of one, and ends the extraction with "İşlem iptal edildi.". The first
// failure ends the extraction and what was written so far stays.
Status extract_archive(const std::filesystem::path& archive_path, const std::filesystem::path& target_folder,
                       std::span<const std::string> skip_prefixes, const std::atomic<bool>& cancel);

}  // namespace zenvar
