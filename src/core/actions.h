#pragma once

#include "core/app.h"
#include "core/core_action.h"

namespace zenvar {

// Carries out one action on the core's state. Never fails: every outcome shows in the App
// (records, status text, flags, a started job). A refused action changes nothing.
void handle_action(App& app, CoreAction action);

}  // namespace zenvar
