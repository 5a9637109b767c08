#pragma once

// The bodies of the core's job threads. A job gets copies of everything it reads and reports
// only by sending events; a failed send means the core has gone and is ignored, except by the
// two jobs that make a profile (see profile_jobs.h). Every failure of the work a job runs
// reaches the core as the error side of the job's report, as the error's full text.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/jobs.h"
#include "core/neighbours.h"
#include "platform/credential_store.h"
#include "platform/opener.h"
#include "records/server_records.h"

namespace zenvar {

// What jobs reach besides the network and the data folder: the store of the Microsoft accounts'
// sessions, and the desktop opener that shows the sign-in page.
struct JobServices {
  std::shared_ptr<platform::CredentialStore> credentials;
  platform::Opener opener;
};

// The text of a job whose body stopped on an exception: this sentence, then the exception's own
// text as its cause; the second sentence alone for an exception that carries no text.
inline constexpr std::string_view kJobThrewText = "İşlem beklenmedik bir hatayla durdu";
inline constexpr std::string_view kJobThrewWithoutTextText = "İşlem tanınmayan bir hatayla durdu.";

// Runs one job's body to its end on the calling thread. A body that throws ends its job all the
// same: the job sends failed_job_end with the exception's text, so the core ends it as any failed
// job, and the exception goes no further.
void run_job(Job job, const JobServices& services);

// The event with which a job of this kind ends failed, as its body sends it; none for a job that
// reports nothing (the server presence). Reads only the job's kind and whether a Java job installs,
// so it answers for a job its body has consumed too.
std::optional<Event> failed_job_end(const Job& job, std::string text);

// The version list: every profile's game folder made sure of, the cached list sent at once,
// the fresh one sent when there was no cache or it differs (`versions_refreshed`), and the
// start suggestion when nothing is installed yet.
void quick_start_worker(job::VersionList job);

void news_worker(job::News job);

// The browser sign-in, in the language the interface shows; ends with `account`.
void device_login_worker(job::DeviceLogin job, const JobServices& services);

// The listed server that the address names (see split_server_address and
// find_server_by_address), as the chat presence shows it: its name, its address (followed by ":"
// and its port when it names one) and its website.
std::optional<PresenceServer> presence_server_for(std::vector<Server> servers, std::string_view address);

// The listed server that the address names in the data folder's server list; none clears it
// from the chat presence.
std::optional<PresenceServer> server_list_worker(const job::ServerPresence& job);

}  // namespace zenvar
