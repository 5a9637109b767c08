#pragma once

// The checks that commands make on a state snapshot and on their own arguments before they ask
// the core for a change. They only spare a request that is bound to fail: the core checks again
// when the request arrives.

#include <string>
#include <string_view>

#include "foundation/error.h"
#include "foundation/uuid.h"
#include "mods/performance_plan_store.h"
#include "records/profile.h"
#include "records/snapshot.h"

namespace zenvar {

inline constexpr std::string_view kUnsupportedVersionText = "Desteklenen bir Minecraft sürümü seçin.";

// Whether the snapshot's official version list holds exactly this id (bytes compared as they are).
bool lists_version(const AppState& state, std::string_view version_id);

// "Başka bir işlem veya oyun çalışıyor." while an operation or the game runs.
Status require_idle(const AppState& state);

// The performance-pack plan named by an install or a profile creation, taken out of the store
// (so used up, whatever happens afterwards): "Performans paketi Fabric gerektirir." for any
// loader but Fabric, before the store is touched; otherwise the store's own refusals.
Result<PerformancePlan> take_pack_plan(PerformancePlanStore& plans, Loader loader, const Uuid& plan_id,
                                       const std::string& minecraft_version, bool confirmed);

}  // namespace zenvar
