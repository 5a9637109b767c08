#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>
#include <string>
#include <string_view>
#include <system_error>

#include "foundation/error.h"

namespace zenvar {

// The most of a record or data file that is read by default: far beyond any record the
// launcher writes, and bounded so that a stray huge file cannot exhaust memory.
inline constexpr std::size_t kMaxRecordFileBytes = 64 * 1024 * 1024;

enum class FollowLinks { Yes, No };

// The whole content of a regular file. It is opened without waiting (a FIFO put in its place
// never blocks) and checked to be a regular file before it is read: anything else fails, as does
// a file longer than `max_bytes`, with a message naming it; with FollowLinks::No a link at the
// path fails too. Other failures carry the operating system's error text.
Result<std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes = kMaxRecordFileBytes,
                              FollowLinks links = FollowLinks::Yes);

// Replaces the target in one step: the content goes to a temporary file beside it (the
// target's extension replaced by a random UUID and ".tmp"), which is synced, closed and renamed
// over the target. Missing parent folders are created. On failure the temporary file is
// removed and the target keeps its previous content.
Status write_atomic(const std::filesystem::path& target, std::string_view content);
// write_atomic, unless the target already holds exactly these bytes: then nothing is written
// (a record rewritten at every launch would cost a sync each time).
Status write_atomic_when_changed(const std::filesystem::path& target, std::string_view content);
// The same for a file only its owner may read: the file gets mode 0600 and every folder it
// creates mode 0700 (folders that exist keep theirs).
Status write_atomic_private(const std::filesystem::path& target, std::string_view content);

// Whether a file name is that of a temporary file of write_atomic: "<stem>.<uuid>.tmp", the UUID
// as the launcher writes it. Such a file outlives its write only when the launcher was killed.
bool is_atomic_write_temporary(std::string_view name);

// A failure of a system call on a file or folder, naming the path after the failure's text: the
// Turkish text of a common failure a player can act on ("Diskte yer kalmadı: <path>"), else the
// system's text as Error::from_errno gives it ("No such file or directory: <path>").
Error file_error(int error_number, const std::filesystem::path& path);
Error file_error(const std::error_code& code, const std::filesystem::path& path);
// The failure of a move from one path to another: a taken name names the target, any other
// failure the source.
Error rename_error(const std::error_code& code, const std::filesystem::path& from, const std::filesystem::path& to);

// Writes all of the content to the open file `file` names, resuming after short writes and
// interruptions; fails with file_error.
Status write_all(int fd, std::string_view content, const std::filesystem::path& file);

// Creates a folder and its missing ancestors; an existing folder is fine.
Status create_folders(const std::filesystem::path& folder);

// For a folder that is not there: fails, as create_folders would, when a name on the way is a
// link that points nowhere (a folder on a drive that is not plugged in), which is no proof that
// the folder holds nothing.
Status refuse_dangling_link_on_the_way(const std::filesystem::path& folder);

// A folder's entries in listing order; nothing when it cannot be read.
std::vector<std::filesystem::directory_entry> folder_entries(const std::filesystem::path& folder);

// The base folder with a relative path from outside appended, or "Geçersiz indirme yolu" when
// the path could leave the base: a backslash or colon anywhere, a root, or a "." (leading)
// or ".." component. Only the text is checked; the disk is not read.
Result<std::filesystem::path> safe_join(const std::filesystem::path& base, std::string_view relative);

}  // namespace zenvar
