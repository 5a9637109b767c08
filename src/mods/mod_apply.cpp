#include "mods/mod_apply.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "foundation/cancel.h"
#include "foundation/clients.h"
#include "foundation/files.h"
#include "mods/duplicate_mods.h"
#include "mods/mod_file_checks.h"
#include "mods/mod_manifest_file.h"
#include "mods/mod_move_journal.h"
#include "mods/mod_plan_resolution.h"
#include "mods/mod_recovery.h"
#include "mods/name_clash.h"
#include "platform/file_ops.h"
#include "platforms/curseforge_download.h"
#include "profiles/profile_folders.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;

// Downloads the plan's files into the staging folder.
using PlanDownloader = std::function<Status(const ModPlan&, const fs::path& staging)>;

Status make_folder(const fs::path& folder) {
  if (::mkdir(folder.c_str(), 0755) != 0) return std::unexpected(file_error(errno, folder));
  return {};
}

Status check_plan_matches(const Profile& profile, const ModPlan& plan) {
  if (profile.id != plan.profile || profile.version != plan.mc || profile.loader_version != plan.loader_version) {
    return fail("Profil plan hazırlandıktan sonra değişmiş.");
  }
  return {};
}

// Steps shared by both platforms once the game folder is known and the loader was accepted.
Status apply_plan(const fs::path& game_dir, const Profile& profile, ModPlan plan, const std::atomic<bool>& cancel,
                  const PlanDownloader& download) {
  if (auto matches = check_plan_matches(profile, plan); !matches) return matches;
  const auto lock = lock_mod_manifests();
  auto bytes = read_mod_manifest(game_dir);
  if (!bytes) return std::unexpected(bytes.error());
  if (*bytes != plan.manifest_snapshot) return fail("Mod listesi değişti; planı yeniden oluşturun.");
  auto entries = validate_mod_manifest(game_dir);
  if (!entries) return std::unexpected(entries.error());
  if (auto recovered = recover_interrupted_mod_changes(game_dir, *entries); !recovered) return recovered;
  for (const InstalledModEntry& entry : *entries) {
    if (auto verified = verify_mod_hash(disabled_name(game_dir, entry), entry.sha512, entry.sha1); !verified) {
      return verified;
    }
  }
  for (InstalledModEntry& entry : *entries) {
    if (std::ranges::find(plan.promote, entry.project_id) != plan.promote.end()) entry.user_selected = true;
  }
  const fs::path mods = mods_folder(game_dir);
  std::error_code error;
  fs::create_directories(mods, error);
  if (error) return std::unexpected(file_error(error, mods));
  if (auto refused = refuse_links(mods); !refused) return refused;
  auto present = lower_case_names(mods);
  if (!present) return std::unexpected(present.error());
  for (const InstalledModEntry& entry : plan.entries) {
    if (auto checked = check_manifest_entry(entry); !checked) return checked;
    if (name_taken(*present, disabled_name(game_dir, entry).filename().string()) ||
        name_taken(*present, entry.filename + ".disabled")) {
      return fail("Dosya zaten var; harici modun üzerine yazılmaz.");
    }
  }
  const fs::path staging = game_dir / (std::string(kModsInstallPrefix) + Uuid::random_v4().to_string());
  if (auto made = make_folder(staging); !made) return made;
  std::vector<fs::path> created;
  Status outcome = download(plan, staging);
  if (outcome) {
    std::vector<fs::path> staged;
    for (const InstalledModEntry& entry : plan.entries) staged.push_back(staging / entry.filename);
    outcome = refuse_duplicate_mods(mods, staged);
  }
  if (outcome) outcome = commit_staged_mods(game_dir, staging, plan.entries, cancel, created, *entries);
  return finish_staged_mods(staging, created, std::move(outcome));
}

}  // namespace

Result<fs::path> profile_mods_dir(const fs::path& data_dir, const Profile& profile) {
  const fs::path game_dir = profile_game_dir(data_dir, profile);
  for (const fs::path& path : {data_dir, data_dir / "instances", game_dir, mods_folder(game_dir)}) {
    if (auto refused = refuse_links(path); !refused) return std::unexpected(refused.error());
  }
  return game_dir;
}

Status commit_staged_mods(const fs::path& game_dir, const fs::path& staging,
                          const std::vector<InstalledModEntry>& staged, const std::atomic<bool>& cancel,
                          std::vector<fs::path>& created, std::vector<InstalledModEntry>& entries) {
  std::optional<ModMoveJournal> journal;
  for (const InstalledModEntry& entry : staged) {
    if (cancel.load()) return std::unexpected(cancelled_error("Mod kurulumu iptal edildi."));
    const fs::path target = disabled_name(game_dir, entry);
    const fs::path staged_file = staging / entry.filename;
    if (::link(staged_file.c_str(), target.c_str()) != 0) {
      const int refused = errno;
      if (!platform::refuses_hard_links(refused)) {
        return std::unexpected(rename_error(std::error_code(refused, std::system_category()), staged_file, target));
      }
      // Without hard links the file itself moves in, never over an existing name; the record
      // written before each move lets recovery know the file, or its copy, after a launcher that
      // ended before the manifest, and tell it from a player's file under the same name.
      if (!journal) journal.emplace(staging);
      if (auto recorded = journal->begin(staged_file, target); !recorded) return recorded;
      if (auto moved = platform::rename_no_replace(staged_file, target, journal->copy_created()); !moved) {
        if (journal->failure()) return std::unexpected(*journal->failure());
        return std::unexpected(rename_error(moved.error(), staged_file, target));
      }
    }
    created.push_back(target);
    entries.push_back(entry);
  }
  return write_mod_manifest(game_dir, entries);
}

Status finish_staged_mods(const fs::path& staging, const std::vector<fs::path>& created, Status outcome) {
  if (!outcome) {
    for (auto link = created.rbegin(); link != created.rend(); ++link) {
      if (::unlink(link->c_str()) != 0) return fail("Kurulum geri alınamadı", file_error(errno, *link));
    }
  }
  std::error_code error;
  fs::remove_all(staging, error);
  if (error) return fail("Geçici mod dosyaları temizlenemedi", file_error(error, staging));
  if (!outcome) {
    return fail("Mod kurulumu başarısız; bu işlemde eklenen dosyalar geri alındı.", outcome.error());
  }
  return {};
}

Status apply_mod_plan(const fs::path& data_dir, const Profile& profile, ModPlan plan, const std::atomic<bool>& cancel,
                      const ModStatusCallback& status, const ModProgressCallback& progress) {
  auto game_dir = profile_mods_dir(data_dir, profile);
  if (!game_dir) return std::unexpected(game_dir.error());
  auto client = modrinth_client(true);
  if (!client) return std::unexpected(client.error());
  if (!loader_takes_mods(profile.loader)) return fail(std::string(kNoModLoaderMessage));
  ModProgressContext context{
      .profile_id = profile.id, .completed = 0, .total = plan.total_bytes, .status = status, .progress = progress};
  const PlanDownloader download = [&](const ModPlan& approved, const fs::path& staging) {
    return download_plan_files(approved.entries, approved.files, staging, cancel, *client, context);
  };
  return apply_plan(*game_dir, profile, std::move(plan), cancel, download);
}

Status apply_curseforge_plan(const fs::path& game_dir, const Profile& profile, ModPlan plan,
                             const std::atomic<bool>& cancel, ModProgressContext& context) {
  if (!loader_takes_mods(profile.loader)) return fail(std::string(kNoModLoaderMessage));
  const PlanDownloader download = [&](const ModPlan& approved, const fs::path& staging) -> Status {
    const std::size_t pairs = std::min(approved.entries.size(), approved.files.size());
    for (std::size_t i = 0; i < pairs; ++i) {
      if (cancel.load()) return std::unexpected(cancelled_error("Mod kurulumu iptal edildi."));
      const InstalledModEntry& entry = approved.entries[i];
      const ModrinthFile& file = approved.files[i];
      const fs::path destination = staging / entry.filename;
      if (context.status) context.status(fmt::format("CurseForge'dan indiriliyor: {}", file.filename));
      const CurseForgeProgress reporter{.report = context.progress,
                                        .profile_id = context.profile_id,
                                        .completed_before = context.completed,
                                        .total = context.total};
      if (auto downloaded = download_curseforge_file(file, destination, cancel, context.progress ? &reporter : nullptr);
          !downloaded) {
        return downloaded;
      }
      context.completed += file.size;
      if (auto verified = verify_mod_hash(destination, entry.sha512, entry.sha1); !verified) return verified;
    }
    return {};
  };
  return apply_plan(game_dir, profile, std::move(plan), cancel, download);
}

}  // namespace zenvar
