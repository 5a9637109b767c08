#include "core/job_start.h"

#include <utility>

namespace zenvar {

bool start_side_job(App& app, Job job) {
  if (app.neighbours->start_job(std::move(job))) return true;
  set_status(app, std::string(kJobNotStartedText));
  return false;
}

bool start_core_job(App& app, Job job) {
  if (start_side_job(app, std::move(job))) return true;
  app.busy = false;
  return false;
}

}  // namespace zenvar
