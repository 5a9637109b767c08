#pragma once

#include <cstdint>
#include <string_view>

#include "core/app.h"
#include "core/jobs.h"

namespace zenvar {

inline constexpr std::string_view kJobNotStartedText =
    "İşlem başlatılamadı: sistem yeni bir iş parçacığı oluşturmadı.";

// Gives the job about to start the next number and makes it the speaking job: the texts set from
// here until it is started are that job's, as is every event its thread sends.
std::uint64_t begin_job(App& app);

// Starts a job through the neighbours, every event it sends marked with its number. When the
// system refuses the thread, the operation that set busy cannot end by itself, so busy is
// cleared, the status says why and the job ends failed under its number.
bool start_core_job(App& app, std::uint64_t number, Job job);

// For a job that runs beside the operation owning busy (news, server presence): a refusal only
// sets the status text and leaves busy to its owner.
bool start_side_job(App& app, Job job);

}  // namespace zenvar
