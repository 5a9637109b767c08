#include "core/job_start.h"

#include <utility>
#include <variant>

namespace zenvar {

std::uint64_t begin_job(App& app) {
  app.speaking_job = ++app.last_job;
  return app.last_job;
}

bool start_side_job(App& app, Job job) {
  if (app.neighbours->start_job(std::move(job))) return true;
  set_status(app, std::string(kJobNotStartedText));
  return false;
}

bool start_core_job(App& app, std::uint64_t number, Job job) {
  std::visit(
      [number](auto& body) {
        if constexpr (requires { body.events; }) body.events = body.events.for_job(number);
      },
      job);
  app.busy_job = number;
  app.busy_installing.reset();
  if (const auto* install = std::get_if<job::InstallVersion>(&job)) app.busy_installing = install->version.id;
  // From here on the job speaks through its own events; what the core says next is no text of it.
  if (app.neighbours->start_job(std::move(job))) {
    app.speaking_job.reset();
    return true;
  }
  app.busy = false;
  app.speaking_job = number;
  set_status(app, std::string(kJobNotStartedText));
  app.pending_events.emplace_back(event::JobEnded{event::JobOutcome::Failed, std::string(kJobNotStartedText), number});
  app.speaking_job.reset();
  return false;
}

}  // namespace zenvar
