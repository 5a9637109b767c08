#include "core/handle_command.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "core/account_commands.h"
#include "core/actions.h"
#include "core/command_lookups.h"
#include "core/job_start.h"
#include "core/profile_commands.h"
#include "core/version_commands.h"
#include "foundation/support_links.h"

namespace zenvar {

namespace {

// How far a gated command gets past the busy test.
enum class GatePass {
  Never,             // refused while a job or the game runs
  WhileGameRuns,     // passes while the game runs, busy or not
  WhileJobOrGameRuns // passes the busy test altogether
};

// The refusal of the gate, or nothing when the command may be carried out.
std::optional<CoreResult> gate_refusal(const App& app, GatePass pass) {
  if (records_failed(app)) return status_error(app);
  if (pass == GatePass::WhileJobOrGameRuns) return std::nullopt;
  if (pass == GatePass::WhileGameRuns && app.running) return std::nullopt;
  if (app.busy || app.running) return std::unexpected(std::string(kBusyText));
  return std::nullopt;
}

template <typename C>
CoreResult through_gate(App& app, C command, GatePass pass) {
  if (auto refusal = gate_refusal(app, pass)) return std::move(*refusal);
  return carry_out(app, std::move(command));
}

// A link of the client mod's support record; the record's empty links match nothing.
bool is_support_link(std::string_view url) {
  const SupportRecord& record = builtin_support_record();
  return !url.empty() && (url == record.discord || url == record.website);
}

CoreResult profiles_reply(const App& app) {
  CoreReply reply{build_snapshot(app), std::nullopt};
  reply.state.profiles = app.records.profiles;
  return reply;
}

// Every command without an answer of its own before the gate.
template <typename C>
CoreResult answer_command(App& app, C command) {
  return through_gate(app, std::move(command), GatePass::Never);
}

CoreResult answer_command(App& app, command::CancelOperation) {
  handle_action(app, action::Cancel{});
  return snapshot_reply(app);
}

CoreResult answer_command(App& app, command::Snapshot) { return snapshot_reply(app); }

CoreResult answer_command(App& app, command::ListProfiles) { return profiles_reply(app); }

CoreResult answer_command(App& app, command::ListVersions command) {
  // Without a refresh the loaded list is enough; an empty list (with no job running) is loaded.
  if (!command.refresh && (!app.versions.empty() || app.busy)) return snapshot_reply(app);
  return through_gate(app, command, GatePass::Never);
}

CoreResult answer_command(App& app, command::GetNews command) {
  if (app.news_loading) return news_reply(app);
  if (!command.refresh && !app.news.empty()) return news_reply(app);
  if (records_failed(app)) return status_error(app);
  handle_action(app, action::FetchNews{});
  return news_reply(app);
}

CoreResult answer_command(App& app, command::OpenExternal command) {
  bool passes_busy = command.url == kDeviceLoginUrl || is_support_link(command.url);
  return through_gate(app, std::move(command), passes_busy ? GatePass::WhileJobOrGameRuns : GatePass::Never);
}

CoreResult answer_command(App& app, command::OpenFolder command) {
  bool passes_busy = command.target == FolderTarget::Zclient;
  return through_gate(app, command, passes_busy ? GatePass::WhileJobOrGameRuns : GatePass::Never);
}

CoreResult answer_command(App& app, command::AddLocalAccount command) {
  return through_gate(app, std::move(command), GatePass::WhileGameRuns);
}

CoreResult answer_command(App& app, command::SelectAccount command) {
  return through_gate(app, command, GatePass::WhileGameRuns);
}

CoreResult answer_command(App& app, command::AddMicrosoftAccount command) {
  return through_gate(app, std::move(command), GatePass::WhileGameRuns);
}

}  // namespace

CoreResult handle_command(App& app, Command command) {
  const std::uint64_t last_job = app.last_job;
  CoreResult result =
      std::visit([&app](auto&& one) { return answer_command(app, std::move(one)); }, std::move(command));
  // The answer names the job the command started, so the interface knows that job's end by its
  // number rather than by a busy flag that any job clears.
  if (result && app.last_job != last_job) result->job = app.last_job;
  return result;
}

CoreResult snapshot_reply(const App& app) { return CoreReply{build_snapshot(app), std::nullopt}; }

CoreResult status_error(const App& app) { return std::unexpected(app.status); }

CoreResult run_with_busy_rule(App& app, CoreAction action) {
  handle_action(app, std::move(action));
  return app.busy ? snapshot_reply(app) : status_error(app);
}

CoreResult run_with_save_rule(App& app, CoreAction action) {
  const std::uint64_t revision = app.revision;
  handle_action(app, std::move(action));
  return app.revision != revision ? snapshot_reply(app) : status_error(app);
}

CommandJobShares begin_command_job(App& app) {
  app.busy = true;
  // A job still holding the former flag keeps it; a cancel now reaches only the new job.
  app.cancel_flag = make_cancel_flag();
  const std::uint64_t number = begin_job(app);
  return CommandJobShares{app.event_sender, app.data_dir, app.cancel_flag, app.instance_lock, number};
}

CoreResult finish_command_job(App& app, std::uint64_t number, std::string_view start_message, Job job) {
  set_status(app, std::string(start_message));
  if (!start_core_job(app, number, std::move(job))) return status_error(app);
  return snapshot_reply(app);
}

}  // namespace zenvar
