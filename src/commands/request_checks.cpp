#include "commands/request_checks.h"

#include <algorithm>
#include <string>

#include "core/handle_command.h"

namespace zenvar {

bool lists_version(const AppState& state, std::string_view version_id) {
  return std::ranges::find(state.versions, version_id, &ManifestVersion::id) != state.versions.end();
}

Status require_idle(const AppState& state) {
  if (state.busy || state.running) return fail(std::string(kBusyText));
  return {};
}

Error performance_plan_refusal(Loader loader) {
  if (loader != Loader::Fabric) return Error("Performans paketi Fabric gerektirir.");
  return Error("Performans paketi bu derlemede henüz kullanılamıyor.");
}

}  // namespace zenvar
