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

}  // namespace zenvar
