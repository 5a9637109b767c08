#pragma once

// The checks that commands make on a state snapshot and on their own arguments before they ask
// the core for a change. They only spare a request that is bound to fail: the core checks again
// when the request arrives.

#include <string_view>

#include "foundation/error.h"
#include "records/profile.h"
#include "records/snapshot.h"

namespace zenvar {

inline constexpr std::string_view kUnsupportedVersionText = "Desteklenen bir Minecraft sürümü seçin.";

// Whether the snapshot's official version list holds exactly this id (bytes compared as they are).
bool lists_version(const AppState& state, std::string_view version_id);

// "Başka bir işlem veya oyun çalışıyor." while an operation or the game runs.
Status require_idle(const AppState& state);

// A performance-pack plan named by an install or a profile creation: "Performans paketi Fabric
// gerektirir." for any loader but Fabric; for Fabric the pack cannot be had in this build yet.
Error performance_plan_refusal(Loader loader);

}  // namespace zenvar
