#include "mods/performance_install.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "foundation/clients.h"
#include "foundation/files.h"
#include "foundation/folder_guard.h"
#include "foundation/text.h"
#include "platform/file_links.h"
#include "platform/file_ops.h"
#include "platforms/approved_download.h"
#include "platforms/modrinth_file_check.h"
#include "platforms/verified_part_file.h"
#include "profiles/profile_creation.h"
#include "profiles/profile_folders.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;


std::string pack_marker(const PerformancePlan& plan) { return performance_mods_json(plan.mods).dump(2); }

Status download_pack(const PerformancePlan& plan, const fs::path& mods, const std::atomic<bool>& cancel,
                     const ModStatusCallback& status) {
  auto client = modrinth_client(true);
  if (!client) return std::unexpected(client.error());
  std::uint64_t total = 0;
  for (const PerformancePackMod& mod : plan.mods) total += mod.file.size;
  std::uint64_t done = 0;
  const auto report = [&](std::uint64_t bytes) {
    if (status) status(fmt::format("Modlar: {} / {}", bytes, total));
  };
  for (const PerformancePackMod& mod : plan.mods) {
    if (auto cancelled = check_cancel(cancel); !cancelled) return cancelled;
    if (auto checked = check_modrinth_file(mod.file, kModFileEndings); !checked) return checked;
    auto destination = safe_join(mods, mod.file.filename);
    if (!destination) return std::unexpected(destination.error());
    if (status) status(fmt::format("{} indiriliyor…", mod.title));
    auto url = Url::parse(mod.file.url);
    if (!url) return std::unexpected(url.error());
    const auto on_piece = throttled_report([&](std::uint64_t received) { report(done + received); });
    if (auto downloaded =
            download_to_verified_file(*client, *url, *destination, approved_mod_file_rules(mod.file), cancel, on_piece);
        !downloaded) {
      return downloaded;
    }
    done += mod.file.size;
    report(done);
  }
  return write_atomic(mods.parent_path() / ".zenvarlauncher-mods.json", pack_marker(plan));
}

// Removes the staging folder, but only when it is really <data>/.install-staging/<id> and no link.
void discard_staging(const fs::path& data_dir, const fs::path& staging, const Uuid& id) {
  std::error_code error;
  const fs::path data = fs::canonical(data_dir, error);
  if (error) return;
  const fs::path real = fs::canonical(staging, error);
  if (error || real != data / ".install-staging" / id.to_string() || platform::is_link(staging)) return;
  fs::remove_all(real, error);
}

Status stage_after_folder(const fs::path& data_dir, const Profile& profile, const std::optional<PerformancePlan>& plan,
                          const fs::path& staging, const std::atomic<bool>& cancel, const ModStatusCallback& status) {
  if (auto cancelled = check_cancel(cancel); !cancelled) return cancelled;
  auto mods = ensure_in_data_dir(data_dir, staging / "mods");
  if (!mods) return std::unexpected(mods.error());
  if (plan) {
    if (auto downloaded = download_pack(*plan, *mods, cancel, status); !downloaded) return downloaded;
  }
  if (auto cancelled = check_cancel(cancel); !cancelled) return cancelled;
  auto instances = ensure_in_data_dir(data_dir, data_dir / "instances");
  if (!instances) return std::unexpected(instances.error());
  const fs::path final_dir = *instances / profile.id.to_string();
  std::error_code error;
  if (fs::exists(fs::symlink_status(final_dir, error))) return fail("Profil klasörü zaten var; var olan dosyalar korunuyor.");
  return platform::rename_no_replace(staging, final_dir);
}

Status stage_pack(const fs::path& data_dir, const Profile& profile, const std::optional<PerformancePlan>& plan,
                  const std::atomic<bool>& cancel, const ModStatusCallback& status) {
  if (plan && (profile.loader != Loader::Fabric || profile.version != plan->minecraft_version)) {
    return fail("Onaylı paket profil seçimiyle eşleşmiyor.");
  }
  auto staging = ensure_in_data_dir(data_dir, data_dir / ".install-staging" / profile.id.to_string());
  if (!staging) return std::unexpected(staging.error());
  auto staged = stage_after_folder(data_dir, profile, plan, *staging, cancel, status);
  if (!staged) discard_staging(data_dir, *staging, profile.id);
  return staged;
}

// The names in a folder by their ASCII lower-case form.
Result<std::map<std::string, std::string>> names_by_lower_case(const fs::path& folder) {
  std::map<std::string, std::string> names;
  std::error_code error;
  fs::directory_iterator items(folder, error);
  for (; !error && items != fs::directory_iterator(); items.increment(error)) {
    const std::string name = items->path().filename().string();
    names.emplace(ascii_lower(name), name);
  }
  if (error) return std::unexpected(Error::from_error_code(error));
  return names;
}

Status merge_pack(const fs::path& data_dir, const Profile& profile, const Profile& temporary,
                  const std::atomic<bool>& cancel) {
  auto target = ensure_in_data_dir(data_dir, profile_game_dir(data_dir, profile) / "mods");
  if (!target) return std::unexpected(target.error());
  const fs::path source = profile_game_dir(data_dir, temporary) / "mods";
  auto present = names_by_lower_case(*target);
  if (!present) return std::unexpected(present.error());
  auto incoming = names_by_lower_case(source);
  if (!incoming) return std::unexpected(incoming.error());
  for (const auto& [lower, name] : *incoming) {
    const auto same = present->find(lower);
    if (same == present->end()) continue;
    auto ours = read_file(source / name);
    if (!ours) return std::unexpected(ours.error());
    auto theirs = read_file(*target / same->second);
    if (!theirs) return std::unexpected(theirs.error());
    if (*ours != *theirs) return fail("Aynı adlı farklı bir mod var; mevcut dosyalar korundu.");
  }
  if (auto cancelled = check_cancel(cancel); !cancelled) return cancelled;
  for (const auto& [lower, name] : *incoming) {
    if (present->contains(lower)) continue;
    if (auto moved = platform::rename_no_replace(source / name, *target / name); !moved) return moved;
  }
  return {};
}

}  // namespace

Status install_performance_pack(const fs::path& data_dir, const Profile& profile,
                                const std::optional<PerformancePlan>& plan, const std::atomic<bool>& cancel,
                                const ModStatusCallback& status) {
  return stage_pack(data_dir, profile, plan, cancel, status);
}

Status add_performance_pack(const fs::path& data_dir, const Profile& profile, const PerformancePlan& plan,
                            const std::atomic<bool>& cancel, const ModStatusCallback& status) {
  Profile temporary = profile;
  temporary.id = Uuid::random_v4();
  Status outcome = stage_pack(data_dir, temporary, plan, cancel, status);
  if (outcome) outcome = merge_pack(data_dir, profile, temporary, cancel);
  discard_profile_dir(data_dir, temporary.id);
  return outcome;
}

}  // namespace zenvar
