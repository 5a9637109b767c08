#include "mods/performance_install.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "foundation/cancel.h"
#include "foundation/clients.h"
#include "foundation/files.h"
#include "foundation/folder_guard.h"
#include "foundation/path_claims.h"
#include "foundation/text.h"
#include "mods/duplicate_mods.h"
#include "mods/mod_apply.h"
#include "mods/mod_file_checks.h"
#include "mods/mod_manifest_file.h"
#include "mods/mod_plan.h"
#include "mods/mod_recovery.h"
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

// A pack mod as the installed-mod manifest records it: like a mod of a plan, chosen by the player
// unless it came in as another's requirement.
InstalledModEntry pack_entry(const PerformancePackMod& mod, std::uint64_t now) {
  return InstalledModEntry{.project_id = mod.project_id,
                           .version_id = mod.version_id,
                           .filename = mod.file.filename,
                           .sha512 = mod.file.hashes.sha512,
                           .sha1 = mod.file.hashes.sha1,
                           .installed_at = now,
                           .user_selected = !mod.dependency,
                           .enabled = true,
                           .requires_ = mod.requires_,
                           .incompatible = mod.incompatible};
}

std::vector<InstalledModEntry> pack_entries(const PerformancePlan& plan) {
  const std::uint64_t now = manifest_time_now();
  std::vector<InstalledModEntry> entries;
  for (const PerformancePackMod& mod : plan.mods) entries.push_back(pack_entry(mod, now));
  return entries;
}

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
  if (auto marked = write_atomic(mods.parent_path() / ".zenvarlauncher-mods.json", pack_marker(plan)); !marked) {
    return marked;
  }
  return write_mod_manifest(mods.parent_path(), pack_entries(plan));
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

// The record a pack install writes into its folder before anything else: the folder's own name,
// the profile id. A folder is a pack install's leftover only when it carries this record with
// these bytes; a player's folder under a profile id never does.
constexpr std::string_view kPackRecordName = ".zenvarlauncher-pack-install";

bool carries_pack_record(const fs::path& folder) {
  auto text = read_file(folder / kPackRecordName, 64, FollowLinks::No);
  return text && *text == folder.filename().string();
}

// A staging folder of an install stopped while its record was being written: it holds nothing
// but the record's temporary file (or nothing at all).
bool holds_only_record_temporaries(const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(folder, error))) return false;
  const std::string stem = std::string(kPackRecordName) + ".";
  fs::directory_iterator items(folder, error);
  for (; !error && items != fs::directory_iterator(); items.increment(error)) {
    const std::string name = items->path().filename().string();
    if (!name.starts_with(stem) || !is_atomic_write_temporary(name)) return false;
  }
  return !error;
}

Status stage_after_folder(const fs::path& data_dir, const Profile& profile, const std::optional<PerformancePlan>& plan,
                          const fs::path& staging, const std::atomic<bool>& cancel, const ModStatusCallback& status) {
  if (auto recorded = write_atomic(staging / kPackRecordName, profile.id.to_string()); !recorded) return recorded;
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
  if (auto moved = platform::rename_no_replace(staging, final_dir); !moved) {
    return std::unexpected(rename_error(moved.error(), staging, final_dir));
  }
  return {};
}

Status stage_pack(const fs::path& data_dir, const Profile& profile, const std::optional<PerformancePlan>& plan,
                  const std::atomic<bool>& cancel, const ModStatusCallback& status) {
  if (plan && (profile.loader != Loader::Fabric || profile.version != plan->minecraft_version)) {
    return fail("Onaylı paket profil seçimiyle eşleşmiyor.");
  }
  const PathClaim held = claim_path(data_dir / ".install-staging" / profile.id.to_string());
  // The staging area is the launcher's own folder: a link there is refused, never followed.
  if (auto refused = refuse_links(data_dir / ".install-staging"); !refused) return refused;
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
  if (error) return std::unexpected(file_error(error, folder));
  return names;
}

bool manifest_names(const std::vector<InstalledModEntry>& entries, std::string_view filename) {
  return std::ranges::any_of(entries, [&](const InstalledModEntry& entry) {
    return ascii_lower(entry.filename) == ascii_lower(filename);
  });
}

// Moves the staged pack into the profile's mods folder the way a mod plan is applied: a pack mod
// whose file is there already (same name, same content) stays and is recorded when nothing
// records it yet, one whose project the manifest holds already keeps the player's version, and
// the rest are linked in from a staging folder beside the mods folder, the manifest written last.
Status merge_pack(const fs::path& data_dir, const Profile& profile, const Profile& temporary,
                  const PerformancePlan& plan, const std::atomic<bool>& cancel) {
  if (auto made = ensure_in_data_dir(data_dir, profile_game_dir(data_dir, profile) / "mods"); !made) {
    return std::unexpected(made.error());
  }
  auto game_dir = profile_mods_dir(data_dir, profile);
  if (!game_dir) return std::unexpected(game_dir.error());
  const fs::path mods = mods_folder(*game_dir);
  const fs::path source = profile_game_dir(data_dir, temporary) / "mods";
  const auto lock = lock_mod_manifests();
  if (auto recovered = recover_interrupted_mod_changes(*game_dir); !recovered) return recovered;
  auto manifest = validate_mod_manifest(*game_dir);
  if (!manifest) return std::unexpected(manifest.error());
  auto present = names_by_lower_case(mods);
  if (!present) return std::unexpected(present.error());

  const std::uint64_t now = manifest_time_now();
  std::vector<InstalledModEntry> adopted;
  std::vector<InstalledModEntry> added;
  for (const PerformancePackMod& mod : plan.mods) {
    InstalledModEntry entry = pack_entry(mod, now);
    const bool managed = std::ranges::find(*manifest, mod.project_id, &InstalledModEntry::project_id) != manifest->end();
    if (const auto same = present->find(ascii_lower(mod.file.filename)); same != present->end()) {
      if (!verify_mod_hash(mods / same->second, entry.sha512, entry.sha1)) {
        return fail("Aynı adlı farklı bir mod var; mevcut dosyalar korundu.");
      }
      if (!managed && !manifest_names(*manifest, same->second)) {
        entry.filename = same->second;
        adopted.push_back(std::move(entry));
      }
    } else if (!managed) {
      added.push_back(std::move(entry));
    }
  }
  if (auto cancelled = check_cancel(cancel); !cancelled) return cancelled;
  std::vector<fs::path> incoming;
  for (const InstalledModEntry& entry : added) incoming.push_back(source / entry.filename);
  if (auto refused = refuse_duplicate_mods(mods, incoming); !refused) return refused;
  if (added.empty() && adopted.empty()) return {};
  manifest->insert(manifest->end(), adopted.begin(), adopted.end());
  if (added.empty()) return write_mod_manifest(*game_dir, *manifest);
  const fs::path staging = *game_dir / (std::string(kModsInstallPrefix) + Uuid::random_v4().to_string());
  if (auto moved = platform::rename_no_replace(source, staging); !moved) {
    return std::unexpected(rename_error(moved.error(), source, staging));
  }
  return commit_staged_mods(*game_dir, staging, added, cancel, std::move(*manifest));
}

// A folder holding nothing at all.
bool empty_folder(const fs::path& folder) {
  std::error_code error;
  return fs::is_directory(fs::symlink_status(folder, error)) && fs::is_empty(folder, error) && !error;
}

// A folder that holds only plain files.
bool folder_of_files(const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(folder, error))) return false;
  fs::directory_iterator items(folder, error);
  for (; !error && items != fs::directory_iterator(); items.increment(error)) {
    std::error_code kind_error;
    if (!fs::is_regular_file(items->symlink_status(kind_error))) return false;
  }
  return !error;
}

// What a pack install leaves in a new profile's folder before the profile is recorded.
bool only_pack_output(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator items(folder, error);
  for (; !error && items != fs::directory_iterator(); items.increment(error)) {
    const fs::path& item = items->path();
    const std::string name = item.filename().string();
    std::error_code kind_error;
    const bool file = fs::is_regular_file(items->symlink_status(kind_error));
    if (name == "mods" ? folder_of_files(item)
                       : (file && (name == ".zenvarlauncher-mods.json" || name == "mods.lock.json" ||
                                   name == kPackRecordName)) ||
                             empty_folder(item)) {
      continue;
    }
    return false;
  }
  return !error;
}

bool carries_profile_marker(const fs::path& folder) {
  std::error_code error;
  return fs::exists(fs::symlink_status(folder / kProfileMarkerName, error)) ||
         fs::exists(fs::symlink_status(folder / kOlderProfileMarkerName, error));
}

}  // namespace

void remove_pack_leftovers(const fs::path& data_dir, const std::vector<Uuid>& listed_profiles) {
  // A link at the staging area's name is not the launcher's: nothing it leads to is touched.
  if (!platform::is_link(data_dir / ".install-staging")) {
    for (const fs::directory_entry& staged : folder_entries(data_dir / ".install-staging")) {
      std::error_code error;
      if (path_claimed(staged.path()) || !fs::is_directory(staged.symlink_status(error))) continue;
      // A folder without its record yet is one whose install was stopped before the record was
      // in place: it holds nothing else.
      if (carries_pack_record(staged.path()) || holds_only_record_temporaries(staged.path())) {
        fs::remove_all(staged.path(), error);
      }
    }
  }
  if (platform::is_link(data_dir / "instances")) return;
  for (const fs::directory_entry& instance : folder_entries(data_dir / "instances")) {
    const fs::path& folder = instance.path();
    const auto id = Uuid::parse(folder.filename().string());
    std::error_code kind_error;
    if (!id || id->to_string() != folder.filename().string() || path_claimed(folder) ||
        !fs::is_directory(instance.symlink_status(kind_error)) || !carries_pack_record(folder)) {
      continue;
    }
    if (std::ranges::find(listed_profiles, *id) != listed_profiles.end() || carries_profile_marker(folder)) {
      // A profile now: the folder is the player's, and the record of its making goes.
      std::error_code ignored;
      fs::remove(folder / kPackRecordName, ignored);
      continue;
    }
    if (only_pack_output(folder)) discard_profile_dir(data_dir, *id);
  }
}

Status install_performance_pack(const fs::path& data_dir, const Profile& profile,
                                const std::optional<PerformancePlan>& plan, const std::atomic<bool>& cancel,
                                const ModStatusCallback& status) {
  return stage_pack(data_dir, profile, plan, cancel, status);
}

Status add_performance_pack(const fs::path& data_dir, const Profile& profile, const PerformancePlan& plan,
                            const std::atomic<bool>& cancel, const ModStatusCallback& status) {
  Profile temporary = profile;
  temporary.id = Uuid::random_v4();
  const PathClaim held = claim_path(profile_game_dir(data_dir, temporary));
  Status outcome = stage_pack(data_dir, temporary, plan, cancel, status);
  if (outcome) outcome = merge_pack(data_dir, profile, temporary, plan, cancel);
  discard_profile_dir(data_dir, temporary.id);
  return outcome;
}

}  // namespace zenvar
