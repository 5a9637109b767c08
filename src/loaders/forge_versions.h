#pragma once

// The network side of Forge and NeoForge outside the installer: capped texts from the loader
// hosts, the version list of a Minecraft version with its default, and the choice of a version.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "foundation/http_client.h"
#include "loaders/loader_list.h"
#include "records/profile.h"

namespace zenvar {

// The body of a GET on a loader host: "Yükleyici adresi izin verilen alan adlarının dışında."
// (no request made) for another address, "Yükleyici yanıtı çok büyük." above `cap` bytes, and
// the UTF-8 check; returned unchanged.
Result<std::string> fetch_loader_text(HttpClient& client, std::string_view address, std::size_t cap);

// The Minecraft version a NeoForge version belongs to (20.4.237 → 1.20.4, 21.0.167 → 1.21,
// 26.1.2.3 → 26.1.2), or none.
std::optional<std::string> neoforge_game_version(std::string_view candidate);

// The Forge versions (without the Minecraft prefix) that the Maven metadata lists for a
// Minecraft version, in the metadata's order; pre-releases (a "-" in the rest) left out.
std::vector<std::string> forge_metadata_versions(std::string_view metadata, std::string_view minecraft);

// Newest first, duplicates dropped; the default is the first stable one, or for Forge the
// promoted (recommended, else latest) version when the list holds it.
Result<LoaderList> fetch_forge_versions(Loader loader, std::string_view minecraft);

// The requested version when the list holds it, else the list's default.
Result<std::string> pick_forge_version(Loader loader, std::string_view minecraft,
                                       const std::optional<std::string>& requested);

}  // namespace zenvar
