#pragma once

// Downloads the files of an approved mod plan into an install's staging folder, one after the
// other, each through the approved-file stream and checked again against its plan entry.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/http_client.h"
#include "foundation/uuid.h"
#include "records/mod_manifest.h"
#include "records/mods_progress.h"
#include "records/services/modrinth.h"

namespace zenvar {

// Progress reports of one file come at most this often, plus one at its end.
inline constexpr std::chrono::milliseconds kModReportInterval{100};

using ModStatusCallback = std::function<void(const std::string&)>;
using ModProgressCallback = std::function<void(const ModsProgress&)>;

// Where the progress of one install goes: the profile, the bytes of the files finished so far
// (raised here by each file's declared size) and the install's total.
struct ModProgressContext {
  Uuid profile_id;
  std::uint64_t completed = 0;
  std::uint64_t total = 0;
  ModStatusCallback status;
  ModProgressCallback progress;
};

// Calls `report` with the bytes received so far at most once per kModReportInterval, the first
// time when that much time has passed since the call to this function.
std::function<void(std::uint64_t received)> throttled_report(std::function<void(std::uint64_t received)> report);

// Pairs entries and files by position and downloads each into staging/<entry filename>:
// "Mod indiriliyor: <name>" as status, progress at most every 100 ms and once at each file's
// end. "Mod kurulumu iptal edildi." when cancelled between files; the stream's own texts inside a
// file; verify_mod_hash's texts when a staged file differs from its entry.
Status download_plan_files(const std::vector<InstalledModEntry>& entries, const std::vector<ModrinthFile>& files,
                           const std::filesystem::path& staging, const std::atomic<bool>& cancel, HttpClient& client,
                           ModProgressContext& context);

}  // namespace zenvar
