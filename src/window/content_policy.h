#pragma once

// The content-security policy under which the embedded interface runs.

#include <string>
#include <string_view>

#include "window/asset_set.h"

namespace zenvar {

// The shipped policy: every request of the page stays on its own origin; pictures from
// elsewhere only as data: or blob: URLs, audio and video only as blob:; inline styles are
// allowed, inline scripts are not, and no plug-in content. The page calls the program through a
// script-message handler, which no directive governs, so nothing stands beside 'self' in
// connect-src.
std::string production_policy();

// The policy of an HTML page of the set: the production policy whose script-src also admits
// the set's scripts and the page's own inline scripts, by their digests.
std::string html_page_policy(const AssetSet& set, std::string_view page_key);

}  // namespace zenvar
