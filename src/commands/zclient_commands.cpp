#include "commands/zclient_commands.h"

#include "commands/blocking_job.h"
#include "foundation/data_dir.h"
#include "zclient/edition_choice.h"
#include "zclient/performance_mods.h"

namespace zenvar {

// The install or removal as a job for the blocking pool (a named type: a coroutine frame may not
// hold a lambda's).
struct ZClientPerformanceJob {
  std::string version;
  bool install = false;
  Result<std::vector<ZClientVersionStatus>> operator()() const { return run_zclient_performance(version, install); }
};

CommandAnswer zclient_versions(CommandCall&) { return serialize_edition_list(list_zclient_editions(resolve_data_dir())); }

CommandAnswer zclient_select_version(CommandCall& call) {
  const Result<std::string> version = call.argument<std::string>("version");
  if (!version) return answer_failure(version.error());
  const std::filesystem::path data_dir = resolve_data_dir();
  if (Status selected = select_zclient_version(data_dir, *version); !selected) return answer_failure(selected.error());
  return serialize_edition_list(list_zclient_editions(data_dir));
}

CommandAnswer zclient_performance_notice(CommandCall&) {
  return zclient_notice_hidden(resolve_data_dir()) ? "true" : "false";
}

CommandAnswer zclient_performance_hide(CommandCall& call) {
  const Result<bool> hidden = call.argument<bool>("hidden");
  if (!hidden) return answer_failure(hidden.error());
  if (Status saved = set_zclient_notice_hidden(resolve_data_dir(), *hidden); !saved) return answer_failure(saved.error());
  return answer_null();
}

CommandTask zclient_performance(CommandCall call) {
  const Result<std::string> version = call.argument<std::string>("version");
  if (!version) co_return answer_failure(version.error());
  const Result<bool> install = call.argument<bool>("install");
  if (!install) co_return answer_failure(install.error());
  // Named before it is awaited: g++ 12 mishandles a temporary holding a string inside co_await.
  auto job = run_blocking(ZClientPerformanceJob{*version, *install});
  const Result<std::vector<ZClientVersionStatus>> list = co_await job;
  if (!list) co_return answer_failure(list.error());
  co_return serialize_edition_list(*list);
}

}  // namespace zenvar
