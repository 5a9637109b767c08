#pragma once

#include <optional>

#include "records/core_event.h"

namespace zenvar {

// A status text whose part after its last colon reads "current/total" carries progress.
std::optional<Progress> progress_from_status(const Event& event);

}  // namespace zenvar
