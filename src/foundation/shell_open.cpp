/*
 * Lets a folder or web address reach the desktop only after a check. open_in_explorer passes its
 * folder through ensure_in_data_dir, open_external_link passes its address through
 * is_allowed_link, and a failed check returns an error before the opener runs. When the opener
 * does run, its own Status becomes the result.
 */
#include "foundation/shell_open.h"

#include <algorithm>
#include <array>
#include <string>

#include "foundation/folder_guard.h"
#include "foundation/support_links.h"
#include "foundation/text.h"

namespace zenvar {
namespace {

constexpr std::string_view kLinkRefused = "Harici bağlantı onaylı bir HTTPS alan adına ait değil.";
constexpr std::size_t kMaxLinkBytes = 4096;

// Pages the interface links to: videos, the loaders' and Java vendors' sites, the game's and
// mod platforms' pages, and the music player. Compared exactly, so subdomains do not pass.
constexpr std::array<std::string_view, 16> kLinkHosts{
    "youtu.be",         "youtube.com",       "www.youtube.com",   "vimeo.com",
    "github.com",       "optifine.net",      "modrinth.com",      "adoptium.net",
    "www.adoptium.net", "minecraft.net",     "www.minecraft.net", "microsoft.com",
    "www.microsoft.com", "www.oracle.com",   "www.curseforge.com", "open.spotify.com",
};

bool is_allowed_link(std::string_view address) {
  // These two tests look at the raw text, since that text and not the parsed form is what the
  // opener receives. An address of 4097 bytes is refused before any parsing.
  if (address.size() > kMaxLinkBytes || has_control_character(address)) return false;
  auto url = Url::parse(address);
  if (!url) return false;
  if (url->scheme() != "https" || url->has_credentials() || url->port()) return false;
  // Url stores the host in lower case, so "GitHub.com" still matches the exact entry "github.com".
  const std::string& host = url->host();
  return std::find(kLinkHosts.begin(), kLinkHosts.end(), host) != kLinkHosts.end() || is_support_link_text(host);
}

}  // namespace

Status open_in_explorer(const std::filesystem::path& data_dir, const std::filesystem::path& folder,
                        const DesktopOpener& opener) {
  auto canonical = ensure_in_data_dir(data_dir, folder);
  if (!canonical) return std::unexpected(canonical.error());
  return opener(canonical->string());
}

Status open_external_link(std::string_view address, const DesktopOpener& opener) {
  if (!is_allowed_link(address)) return fail(std::string(kLinkRefused));
  return opener(std::string(address));
}

// Path, query and port play no part; scheme and host can be compared exactly because Url keeps
// both in lower case.
bool is_app_origin(const Url& url) {
  return !url.has_credentials() && url.scheme() == kAppScheme && url.host() == kAppHost;
}

}  // namespace zenvar
