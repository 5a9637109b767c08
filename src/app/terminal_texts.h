#pragma once

// The command line's texts in the player's language: the modes' progress lines and errors, the
// start's failures and the help. The language is chosen once, from the environment's locale
// (LC_ALL, LC_MESSAGES, LANG: texts/text_catalogs.h), among the catalogs embedded from the
// interface; Turkish, the source, needs none and is the fallback of any text they lack.

#include <string>
#include <string_view>

#include "texts/native_texts.h"

namespace zenvar {

const NativeTexts& terminal_texts();

// What --help prints: the usage, the options with their arguments and the environment
// variables a player may set, each line in the language of `texts`.
std::string command_line_help(const NativeTexts& texts);

// What --version prints: the program's name and version.
std::string version_text();

}  // namespace zenvar
