#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

#include "foundation/error.h"
#include "records/profile.h"
#include "records/state.h"

namespace zenvar {

// The most of settings.json (or its backup) that is read: every profile carries its pictures
// (two pictures of up to 7 MB each), so the file may grow far beyond other records.
inline constexpr std::size_t kMaxSettingsFileBytes = 512 * 1024 * 1024;

struct LoadedSettings {
  State state;
  bool from_backup = false;
};

// Reads settings.json, falling back to settings.json.bak when the main file cannot be read or
// parsed; the default State when neither file exists. A main file that cannot be read without a
// backup beside it fails with the main file's error, the message naming the file to rename or
// remove for a start with empty settings. Changes no file.
Result<LoadedSettings> load_settings(const std::filesystem::path& data_dir);

// Writes a profile's folder marker, creating its game folder. The profiles subsystem supplies
// it, so that the records do not depend on the profile folders.
using ProfileMarkerWriter = std::function<Status(const std::filesystem::path& data_dir, const Profile& profile)>;

// Saves the state: every profile's marker first, then a copy of a damaged settings.json
// (settings.corrupt-<uuid>.json), then settings.json.bak, then settings.json, each replaced
// atomically. The first failure ends the save; a failed marker leaves both files untouched.
Status write_settings_file(const State& state, const std::filesystem::path& data_dir,
                           const ProfileMarkerWriter& write_profile_marker);

// Checks the four settings on their values without surrounding white space and gives them
// back so trimmed, so that what was checked is what gets stored; or the first rule's message.
Result<Settings> validate_settings_fields(const Settings& settings);

// A short text field such as a profile name: not blank, at most `max_characters` characters,
// no control characters; else "Metin alanı geçersiz.".
Status validate_text_field(std::string_view text, std::size_t max_characters);

}  // namespace zenvar
