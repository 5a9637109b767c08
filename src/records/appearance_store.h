#pragma once

// appearance.json and the checks that stand between the Preferences record and the rest of the
// launcher: loading at start-up, the values the launcher accepts, and the argument of
// save_appearance.

#include <filesystem>
#include <string_view>

#include "foundation/error.h"
#include "records/preferences.h"

namespace zenvar {

// appearance.json directly in the data folder.
std::filesystem::path appearance_path(const std::filesystem::path& data_dir);

// The stored preferences when the file reads and passes validate_preferences, otherwise the
// defaults. Never fails, reports nothing and never touches the file: a refused file stays as
// it is for the user (or a later save) to deal with.
Preferences load_appearance(const std::filesystem::path& data_dir);

// The stored preferences for the interface: the defaults when the file does not exist (nothing
// is created), otherwise the file's record, which must read ("Görünüm ayarları okunamadı." when
// it does not parse as one, the system's text when it cannot be read) and pass
// validate_preferences (its message).
Result<Preferences> read_appearance_file(const std::filesystem::path& data_dir);

// Checks the record with validate_preferences and replaces the file with its pretty form in one
// step; a failed write gives "Görünüm kaydedilemedi: " and the write's error, the old file whole.
Status save_appearance_file(const std::filesystem::path& data_dir, const Preferences& preferences);

// Success, or the Turkish message of the first rule the record breaks; later rules are not
// looked at.
Status validate_preferences(const Preferences& preferences);

// True when the text is NOT one of "last", "zclient" and "launcher" (exact comparison), that is,
// when a present startup_ui must be refused.
bool check_startup_ui(std::string_view startup_ui);

}  // namespace zenvar
