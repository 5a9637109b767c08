#pragma once

// The native dialog the window shows when its page keeps crashing, in the player's language:
// the page that would otherwise show the texts is the thing that is gone.

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/web_view_window.h"

namespace zenvar {

// The dialog in the language of `language` (an interface language code), Turkish for any other
// or none; its message names the log file.
platform::ErrorDialog page_crash_dialog(std::optional<std::string_view> language, const std::filesystem::path& log_file);

}  // namespace zenvar
