#pragma once

// The job bodies that check Java, install game files and play: each runs to its end on the thread
// that calls it and reports only through the events of its job's sender, always closing with one
// event the core applies (`finished`, `java_checked`, `java_installed` or `QuickInstalled`).

#include <filesystem>
#include <memory>
#include <string_view>

#include "core/jobs.h"
#include "foundation/error.h"
#include "platform/credential_store.h"
#include "records/java_status.h"
#include "records/server_records.h"
#include "records/services/version_manifest.h"

namespace zenvar {

// Which Java fits the version: its version file is fetched (and checked against the manifest's
// digest) into <data>/minecraft/versions/<id>, its `javaVersion`.`majorVersion` read (8 when it
// has none), and that major searched for. Never cancelled.
Result<JavaStatus> java_status_for_version(const std::filesystem::path& data_dir, std::string_view java_path,
                                           const ManifestVersion& version);

// Checks the version's Java (`java_checked`), or installs a runtime of its major
// (`java_installed`), even when one is found already.
void java_worker(job::Java job);

// The launcher's server list as the client mod receives it.
std::vector<Server> launcher_server_list(const std::filesystem::path& data_dir);

// Prepares and plays the version for the selected profile and account, or only installs it; the
// client mod is first installed or updated and then played under its own profile.
// No Java of the needed major ends with `java_checked` carrying the missing status and no
// `finished`; every other end is one `finished`. A Microsoft account's session is refreshed
// with the sessions kept in `credentials`.
void launch_worker(job::Launch job, std::shared_ptr<platform::CredentialStore> credentials);

// Installs the version for a new Quick profile; ends with `QuickInstalled`.
void install_version_worker(job::InstallVersion job);

// Installs the selected profile's files; ends with `finished`.
void install_profile_worker(job::InstallProfile job);

}  // namespace zenvar
