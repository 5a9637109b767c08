#include "core/job_start.h"

#include <utility>

namespace zenvar {

bool start_core_job(App& app, Job job) {
  if (app.neighbours->start_job(std::move(job))) return true;
  app.busy = false;
  set_status(app, std::string(kJobNotStartedText));
  return false;
}

}  // namespace zenvar
