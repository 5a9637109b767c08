#pragma once

// Reading the embedded copy of the interface's catalogs (texts/embedded_texts.h) and choosing
// the language of the terminal's texts from the environment's locale.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "texts/embedded_texts.h"
#include "texts/native_texts.h"

namespace zenvar {

// The languages that have a catalog among the files ("de" for "de.json"), in the files' order.
std::vector<std::string> catalog_languages(std::span<const EmbeddedText> files);

// The language's catalog with the templates' order, the native texts and the rules' limits; none
// when the files have no catalog of that language, or when a file cannot be decompressed or read
// (the build writes them, so only a broken build gets there).
std::optional<NativeTextTable> read_native_text_table(std::span<const EmbeddedText> files, std::string_view language);

// The locale that names the language of messages, by the order of precedence of POSIX: the
// first of LC_ALL, LC_MESSAGES and LANG that is set and not empty; empty when none is.
std::string messages_locale();

// The language a locale stands for: its language part ("pt" of "pt_BR.UTF-8@euro", in any
// case) when it is Turkish ("tr") or one of `languages`; otherwise ("C", "POSIX", no locale, a
// language without a catalog) English, as the interface picks English when the system prefers
// none of its languages.
std::string language_of_locale(std::string_view locale, std::span<const std::string> languages);

}  // namespace zenvar
