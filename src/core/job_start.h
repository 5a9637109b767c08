#pragma once

#include <string_view>

#include "core/app.h"
#include "core/jobs.h"

namespace zenvar {

inline constexpr std::string_view kJobNotStartedText =
    "İşlem başlatılamadı: sistem yeni bir iş parçacığı oluşturmadı.";

// Starts a job through the neighbours. When the system refuses the thread, the operation that
// set busy cannot end by itself, so busy is cleared and the status says why.
bool start_core_job(App& app, Job job);

// For a job that runs beside the operation owning busy (news, server presence): a refusal only
// sets the status text and leaves busy to its owner.
bool start_side_job(App& app, Job job);

}  // namespace zenvar
