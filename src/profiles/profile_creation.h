#pragma once

// Putting profile folders on the disk and taking them away, so that a failure never leaves a
// half-made profile behind.

#include <atomic>
#include <filesystem>
#include <string_view>

#include "foundation/error.h"
#include "foundation/uuid.h"
#include "records/profile.h"
#include "records/state.h"

namespace zenvar {

// Makes a wizard's new Custom profile: its game folder (which must not exist yet), subfolders and
// marker, then settings.json.bak and settings.json holding the state with the profile appended
// and selected. Gives that new state. A failure after the game folder was made removes the
// folder again when it lies directly in <data>/instances.
Result<State> create_profile_files(const std::filesystem::path& data_dir, const State& state, const Profile& profile);

// Copies the source profile's game folder (absent: nothing) into a new Custom profile with a
// fresh id and the given name, through <data>/instances/.copy-<new id>, which gets the new
// marker and is then renamed to the new game folder. Links in the source are refused; a set
// cancel flag stops the copy between files and between 64 KiB pieces. On failure the temporary
// folder is removed and the source is untouched.
Result<Profile> copy_profile_files(const std::filesystem::path& data_dir, const Profile& source,
                                   std::string_view new_name, const std::atomic<bool>& cancel);

// Copies a folder tree, or a single file, to a destination that must not exist: folders and file
// contents only (no attributes or times), every file flushed to disk. Any link or special file
// fails with "Bağlantılı dosyalar kopyalanamaz.", a set cancel flag with "İşlem iptal edildi.";
// a failure leaves what was copied so far.
Status copy_profile_tree(const std::filesystem::path& source, const std::filesystem::path& destination,
                         const std::atomic<bool>& cancel);

// Removes <data>/instances/<id> with everything in it, but only when that folder is no link and
// really lies there (canonical paths compared); otherwise, and on any error, does nothing.
void discard_profile_dir(const std::filesystem::path& data_dir, const Uuid& id);

}  // namespace zenvar
