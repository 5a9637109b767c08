#include "commands/zclient_commands.h"

#include "commands/blocking_job.h"
#include "foundation/data_dir.h"
#include "zclient/performance_mods.h"

namespace zenvar {

// The install or removal as a job for the blocking pool (a named type: a coroutine frame may not
// hold a lambda's).
struct ZClientPerformanceJob {
  std::string version;
  bool install = false;
  Result<std::vector<ZClientVersionStatus>> operator()() const { return run_zclient_performance(version, install); }
};

CommandReply<std::vector<ZClientVersionStatus>> zclient_versions(Call<NoArguments>&) {
  return list_zclient_editions(resolve_data_dir());
}

CommandReply<std::vector<ZClientVersionStatus>> zclient_select_version(Call<ZClientSelectVersionArguments>& call) {
  const Result<ZClientSelectVersionArguments> arguments = call.arguments();
  if (!arguments) return answer_failure(arguments.error());
  const std::filesystem::path data_dir = resolve_data_dir();
  if (Status selected = select_zclient_version(data_dir, arguments->version); !selected) {
    return answer_failure(selected.error());
  }
  return list_zclient_editions(data_dir);
}

CommandReply<bool> zclient_performance_notice(Call<NoArguments>&) { return zclient_notice_hidden(resolve_data_dir()); }

CommandReply<std::nullptr_t> zclient_performance_hide(Call<ZClientPerformanceHideArguments>& call) {
  const Result<ZClientPerformanceHideArguments> arguments = call.arguments();
  if (!arguments) return answer_failure(arguments.error());
  if (Status saved = set_zclient_notice_hidden(resolve_data_dir(), arguments->hidden); !saved) {
    return answer_failure(saved.error());
  }
  return nullptr;
}

CommandTask<std::vector<ZClientVersionStatus>> zclient_performance(Call<ZClientPerformanceArguments> call) {
  Result<ZClientPerformanceArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  // Named before it is awaited: g++ 12 mishandles a temporary holding a string inside co_await.
  auto job = run_blocking(ZClientPerformanceJob{std::move(arguments->version), arguments->install});
  co_return answer_of(co_await job);
}

}  // namespace zenvar
