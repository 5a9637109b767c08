#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "core/app.h"
#include "core/command.h"
#include "core/core_action.h"
#include "core/core_queue.h"
#include "core/event_channel.h"
#include "core/jobs.h"
#include "foundation/error.h"

namespace zenvar {

inline constexpr std::string_view kBusyText = "Başka bir işlem veya oyun çalışıyor.";
// Microsoft's device-login page, which the sign-in sends the user to; opening it passes the busy
// test, since a sign-in job is running at that moment.
inline constexpr std::string_view kDeviceLoginUrl = "https://microsoft.com/devicelogin";

// The only way a command changes the core's state: read-only answers first, then the gate, then
// the command's own steps. Runs on the core thread.
CoreResult handle_command(App& app, Command command);

// The replies the command steps share.
inline std::unexpected<std::string> refusal(std::string_view text) { return std::unexpected(std::string(text)); }
// An operation's failure, answered with the error's own message.
inline std::unexpected<std::string> refusal(const Error& error) { return std::unexpected(error.message()); }
CoreResult snapshot_reply(const App& app);
// The App's status text as the error: the reason an action left there.
CoreResult status_error(const App& app);
// For an action that starts a job: the snapshot when the job started (busy is set), else the
// status text the action left.
CoreResult run_with_busy_rule(App& app, CoreAction action);
// For an action that changes the records: the snapshot when the records were saved during the
// action, else the status text.
CoreResult run_with_save_rule(App& app, CoreAction action);

// What every job that a command starts shares with the core, made at its start.
struct CommandJobShares {
  EventSender events;
  std::filesystem::path data_dir;
  CancelFlag cancel;
  LockShare lock;
  std::uint64_t job = 0;  // the number the job begins with
};

// The first steps of a command's job start: busy set, a fresh cancel flag, the job's number;
// gives the shares.
CommandJobShares begin_command_job(App& app);
// The last steps: the start message as the status text, the job started detached under its
// number, the snapshot. When the system refuses the thread, the status text (which says so) is
// the error.
CoreResult finish_command_job(App& app, std::uint64_t number, std::string_view start_message, Job job);

}  // namespace zenvar
