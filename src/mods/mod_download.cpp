/*
 * Fetches the files of a plan one by one and reports progress over the whole install. For each
 * file download_plan_files has download_one check its description and stream it to the staging
 * folder, then compares the result with the plan entry. The context's completed count links the
 * files: progress_of adds the current file's bytes to it, and it is raised between files.
 */
#include "mods/mod_download.h"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "foundation/cancel.h"
#include "mods/mod_file_checks.h"
#include "platforms/modrinth_file_check.h"
#include "platforms/approved_download.h"
#include "platforms/verified_part_file.h"

namespace zenvar {
namespace {

// With 300 bytes completed, 50 received and a total of 500, the file stands at 50 and the install
// at 350.
ModsProgress progress_of(const ModProgressContext& context, const ModrinthFile& file, std::uint64_t received) {
  return ModsProgress{.profile_id = context.profile_id,
                      .filename = file.filename,
                      .file_bytes = received,
                      .file_total = file.size,
                      .completed_bytes = context.completed + received,
                      .total_bytes = context.total};
}

Status download_one(const ModrinthFile& file, const std::filesystem::path& destination,
                    const std::atomic<bool>& cancel, HttpClient& client, const ModProgressContext& context) {
  if (auto checked = check_modrinth_file(file, kModFileEndings); !checked) return checked;
  auto url = Url::parse(file.url);
  if (!url) return std::unexpected(url.error());
  // Stays empty when nobody listens for progress.
  std::function<void(std::uint64_t)> on_piece;
  if (context.progress) {
    on_piece = throttled_report([&](std::uint64_t received) { context.progress(progress_of(context, file, received)); });
  }
  if (auto downloaded =
          download_to_verified_file(client, *url, destination, approved_mod_file_rules(file), cancel, on_piece);
      !downloaded) {
    return downloaded;
  }
  // The throttle may have held back the last piece, and a file that arrives within the interval
  // gets no other report.
  if (context.progress) context.progress(progress_of(context, file, file.size));
  return {};
}

}  // namespace

// The lambda keeps the time of its last report, hence mutable. Made at 0 ms and called at 40, 120,
// 180 and 230 ms with an interval of 100, it reports at 120 and 230.
std::function<void(std::uint64_t)> throttled_report(std::function<void(std::uint64_t)> report) {
  return [report = std::move(report), last = std::chrono::steady_clock::now()](std::uint64_t received) mutable {
    const auto now = std::chrono::steady_clock::now();
    if (now - last < kModReportInterval) return;
    report(received);
    last = now;
  };
}

Status download_plan_files(const std::vector<InstalledModEntry>& entries, const std::vector<ModrinthFile>& files,
                           const std::filesystem::path& staging, const std::atomic<bool>& cancel, HttpClient& client,
                           ModProgressContext& context) {
  const std::size_t pairs = std::min(entries.size(), files.size());
  for (std::size_t i = 0; i < pairs; ++i) {
    if (cancel.load()) return std::unexpected(cancelled_error("Mod kurulumu iptal edildi."));
    const std::filesystem::path destination = staging / entries[i].filename;
    if (context.status) context.status(fmt::format("Mod indiriliyor: {}", files[i].filename));
    if (auto downloaded = download_one(files[i], destination, cancel, client, context); !downloaded) return downloaded;
    // Raised after download_one's closing report, which adds the full size itself; raised earlier,
    // the file would count twice.
    context.completed += files[i].size;
    if (auto verified = verify_mod_hash(destination, entries[i].sha512, entries[i].sha1); !verified) return verified;
  }
  return {};
}

}  // namespace zenvar
