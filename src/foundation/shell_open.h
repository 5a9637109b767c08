#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/error.h"
#include "foundation/url.h"

namespace zenvar {

// The web view's own origin: its custom scheme on the local host name (any port). The window
// serves the interface through that scheme alone, never over HTTP.
inline constexpr std::string_view kAppScheme = "zenvar";
inline constexpr std::string_view kAppHost = "localhost";

// Hands one folder path or web address to the desktop: platform::system_opener() in the program,
// a stand-in in the tests.
using DesktopOpener = std::function<Status(const std::string& target)>;

// Shows a folder inside the data folder in the file explorer: the folder is created when
// missing and checked by ensure_in_data_dir, and the opener gets its canonical path.
Status open_in_explorer(const std::filesystem::path& data_dir, const std::filesystem::path& folder,
                        const DesktopOpener& opener);

// Hands an address, unchanged, to the default browser when it is a plain HTTPS address
// (no credentials, no explicit port, at most 4096 bytes, no control characters) on one of
// the fixed link hosts or the host of a client-mod support link. Anything else gives
// "Harici bağlantı onaylı bir HTTPS alan adına ait değil.".
Status open_external_link(std::string_view address, const DesktopOpener& opener);

// True when the address belongs to the web view's own origin; the main window navigates only
// there.
bool is_app_origin(const Url& url);

}  // namespace zenvar
