#pragma once

// The HTTP clients of the launcher's downloads, each with its user agent, time-outs and
// redirect rule. Every call builds a new client. A transfer of any of them that moves less than
// 1 KiB a second for 30 s, waiting for its answer included, has stalled and fails
// (transfer_stall).

#include <string>
#include <vector>

#include "foundation/http_client.h"

namespace zenvar {

// Forge and NeoForge installers, OptiFine: up to ten redirects to any HTTPS host.
Result<HttpClient> download_http_client();
// Game files of the official sources (version files, client jars, libraries, natives, assets):
// the same settings as download_http_client.
Result<HttpClient> game_files_http_client();
// Loader files (Forge, NeoForge, OptiFine libraries): redirects only to the loader hosts.
Result<HttpClient> loader_http_client();
// The launch and its installation steps: redirects only to Fabric's and Quilt's hosts.
Result<HttpClient> game_http_client();
// Fabric and Quilt lists and profiles: redirects only to the given hosts.
Result<HttpClient> fabric_http_client(std::vector<std::string> hosts);
// Modrinth, with the contact address in the user agent; redirects only to Modrinth (its CDN
// alone when `cdn_only`).
Result<HttpClient> modrinth_client(bool cdn_only);

}  // namespace zenvar
