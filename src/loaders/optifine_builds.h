#pragma once

// The OptiFine builds that the download mirror offers for a Minecraft version, and the choice
// of a build.

#include <optional>
#include <string>
#include <string_view>

#include "foundation/error.h"
#include "foundation/http_client.h"
#include "loaders/loader_list.h"

namespace zenvar {

// The mirror's client: the common user agent, 20 s to connect, the download clients' stall bound,
// and either the list's redirect rule (at most four redirects, all on the mirror) or no
// automatic redirect.
Result<HttpClient> optifine_mirror_client(bool follow_redirects);

// Stable builds first, then previews; within each, ids in descending byte order; neighbouring
// duplicates dropped; the default is the first stable one.
Result<LoaderList> list_optifine_builds(std::string_view minecraft);

// The requested build when the list holds it (preview or not), else the list's default.
Result<std::string> pick_optifine_build(std::string_view minecraft, const std::optional<std::string>& requested);

}  // namespace zenvar
