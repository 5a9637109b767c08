/*
 * Carries a confirmed mod plan into a profile's mods folder by way of a staging folder in the game
 * folder. Both platform entry points check the loader, wrap their way of fetching files in a
 * PlanDownloader and pass it to apply_plan, which makes its checks under the manifest lock before
 * anything is downloaded. commit_staged_mods then turns the staged files into a change record and
 * works through a ModChange: begin, place each file, write the manifest. Until begin has succeeded
 * a failure costs the staging folder alone; after it, the placed files have to come out first.
 * commit_staged_mods takes no lock itself; apply_plan calls it with the lock held.
 */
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
#include "mods/mod_change.h"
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

// Unlike create_directories, mkdir fails with EEXIST when the name is taken, so a staging folder
// made here starts out empty and belongs to this install.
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
  // Kept in a local until the function returns, through the download and the commit, so that the
  // manifest compared with the snapshot below is still the one that gets replaced.
  const auto lock = lock_mod_manifests();
  // An interrupted change is settled first: one that it finishes moves the manifest on, and the
  // plan, made before, is then refused.
  if (auto recovered = recover_interrupted_mod_changes(game_dir); !recovered) return recovered;
  auto bytes = read_mod_manifest(game_dir);
  if (!bytes) return std::unexpected(bytes.error());
  // Compared byte for byte: a manifest that merely has other spacing than the snapshot refuses the
  // plan too.
  if (*bytes != plan.manifest_snapshot) return fail("Mod listesi değişti; planı yeniden oluşturun.");
  auto entries = validate_mod_manifest(game_dir);
  if (!entries) return std::unexpected(entries.error());
  // One installed file that is gone, altered or listed without a digest ends the install here,
  // before a folder is made or a byte downloaded.
  for (const InstalledModEntry& entry : *entries) {
    if (auto verified = verify_mod_hash(disabled_name(game_dir, entry), entry.sha512, entry.sha1); !verified) {
      return verified;
    }
  }
  // Marks mods that are already installed as chosen by the user. This changes the copy in memory;
  // it reaches the drive with the manifest that the commit writes last, so a failed install leaves
  // the marks as they were.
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
    // Both names must be free although one of them gets written: a plan entry a.jar is also
    // refused when a.jar.disabled is there, since a later switch between the two would find its
    // name taken.
    for (const std::string& name : {disabled_name(game_dir, entry).filename().string(), entry.filename + ".disabled"}) {
      if (name_taken(*present, name)) return std::unexpected(name_taken_error(mods / name));
    }
  }
  // Lies inside the game folder because a hard link cannot cross file systems; the random UUID
  // keeps the name apart from folders of other installs.
  const fs::path staging = game_dir / (std::string(kModsInstallPrefix) + Uuid::random_v4().to_string());
  if (auto made = make_folder(staging); !made) return made;
  Status downloaded = download(plan, staging);
  if (downloaded) {
    // The duplicate check is given the staged files themselves, so it has to wait for the
    // download, yet it comes before the first file gets its name in the mods folder.
    std::vector<fs::path> staged;
    for (const InstalledModEntry& entry : plan.entries) staged.push_back(staging / entry.filename);
    downloaded = refuse_duplicate_mods(mods, staged);
  }
  if (!downloaded) return abandon_staged_mods(staging, downloaded.error());
  return commit_staged_mods(game_dir, staging, plan.entries, cancel, std::move(*entries));
}

// The record of an install about to give the staged files their names: the manifest it began
// from, the one it makes, and each file with its size and digests.
Result<ModChangeRecord> install_record(const fs::path& game_dir, const fs::path& staging,
                                       const std::vector<InstalledModEntry>& staged,
                                       std::vector<InstalledModEntry> after) {
  // Read from the drive again, because the record keeps a digest of the bytes the manifest holds
  // right before the change. `after` comes in as the entries installed so far and grows by the
  // staged ones: 5 installed and 2 staged give 7 entries in manifest_after, but 2 in files.
  auto before = read_mod_manifest(game_dir);
  if (!before) return std::unexpected(before.error());
  ModChangeRecord record{.change = ModChangeKind::Install,
                         .manifest_before = manifest_digest(*before),
                         .manifest_after = {},
                         .files = {},
                         .moves = {},
                         .abandoned = false};
  for (const InstalledModEntry& entry : staged) {
    std::error_code error;
    // The size goes into the record so that ModChange::held can later tell a whole file from a
    // shorter start of it. An entry whose file was never staged fails here.
    const std::uintmax_t size = fs::file_size(staging / entry.filename, error);
    if (error) return std::unexpected(file_error(error, staging / entry.filename));
    record.files.push_back(ModChangeFile{.from = entry.filename,
                                         .to = disabled_name(game_dir, entry).filename().string(),
                                         .size = size,
                                         .sha512 = entry.sha512,
                                         .sha1 = entry.sha1});
    after.push_back(entry);
  }
  record.manifest_after = std::move(after);
  return record;
}

}  // namespace

// Gives the game folder, not the mods folder, though it checks that one too. The paths are checked
// from the outside in, since a link at any of them would lead everything below it to another
// place.
Result<fs::path> profile_mods_dir(const fs::path& data_dir, const Profile& profile) {
  const fs::path game_dir = profile_game_dir(data_dir, profile);
  for (const fs::path& path : {data_dir, data_dir / "instances", game_dir, mods_folder(game_dir)}) {
    if (auto refused = refuse_links(path); !refused) return std::unexpected(refused.error());
  }
  return game_dir;
}

Status commit_staged_mods(const fs::path& game_dir, const fs::path& staging,
                          const std::vector<InstalledModEntry>& staged, const std::atomic<bool>& cancel,
                          std::vector<InstalledModEntry> entries) {
  auto record = install_record(game_dir, staging, staged, std::move(entries));
  if (!record) return abandon_staged_mods(staging, record.error());
  auto change = ModChange::begin(game_dir, staging, std::move(*record));
  if (!change) return abandon_staged_mods(staging, change.error());
  // Counts the files that have been placed, and so marks where the undoing starts. Of 3 files, a
  // failure at index 1 leaves it at 1, and the loop further down takes out index 0 alone.
  std::size_t placed = 0;
  Status outcome;
  for (; placed < change->file_count(); ++placed) {
    // Looked at before each file and not after the last one: once all are placed, a cancel no
    // longer stops the manifest from being written. With no staged entries the loop is skipped and
    // the manifest alone changes.
    if (cancel.load()) {
      outcome = std::unexpected(cancelled_error("Mod kurulumu iptal edildi."));
      break;
    }
    outcome = change->place(placed);
    if (!outcome) break;
  }
  if (outcome) outcome = change->write_manifest_after();
  if (outcome) {
    // The manifest lists the new files by now, so a failure to clean up is reported without taking
    // the mods out again.
    if (auto removed = remove_change_folder(staging); !removed) return fail("Geçici mod dosyaları temizlenemedi", removed.error());
    return {};
  }
  // From here the change is undone, also by a launcher stopped on the way.
  static_cast<void>(change->abandon());
  // The test sees the count and the body the index below it: with 2 files placed the body runs for
  // 1, then 0. If writing the manifest failed, the count equals file_count() and all files come
  // out.
  while (placed-- > 0) {
    const fs::path target = change->path(placed, ModFileSide::To);
    // Returning early keeps the staging folder, and with it the record that ModChange::resume
    // reads.
    if (::unlink(target.c_str()) != 0) return fail("Kurulum geri alınamadı", file_error(errno, target));
  }
  return abandon_staged_mods(staging, outcome.error());
}

// Gives an error in either case, so callers can return its result directly. If the folder cannot
// be removed, that error takes the place of the failure that led here.
Status abandon_staged_mods(const fs::path& staging, const Error& failure) {
  if (auto removed = remove_change_folder(staging); !removed) return fail("Geçici mod dosyaları temizlenemedi", removed.error());
  return fail("Mod kurulumu başarısız; bu işlemde eklenen dosyalar geri alındı.", failure);
}

Status apply_mod_plan(const fs::path& data_dir, const Profile& profile, ModPlan plan, const std::atomic<bool>& cancel,
                      const ModStatusCallback& status, const ModProgressCallback& progress) {
  auto game_dir = profile_mods_dir(data_dir, profile);
  if (!game_dir) return std::unexpected(game_dir.error());
  auto client = modrinth_client(true);
  if (!client) return std::unexpected(client.error());
  if (!loader_takes_mods(profile.loader)) return fail(std::string(kNoModLoaderMessage));
  // total_bytes has to be read here, before the plan is moved into apply_plan.
  ModProgressContext context{
      .profile_id = profile.id, .completed = 0, .total = plan.total_bytes, .status = status, .progress = progress};
  // Captures by reference, which holds because apply_plan calls it before returning. It takes the
  // plan as a parameter since the outer one has been moved from by then.
  const PlanDownloader download = [&](const ModPlan& approved, const fs::path& staging) {
    return download_plan_files(approved.entries, approved.files, staging, cancel, *client, context);
  };
  return apply_plan(*game_dir, profile, std::move(plan), cancel, download);
}

// The context is the caller's, and its completed count stays raised after the return. No links are
// checked here, so game_dir should come from profile_mods_dir.
Status apply_curseforge_plan(const fs::path& game_dir, const Profile& profile, ModPlan plan,
                             const std::atomic<bool>& cancel, ModProgressContext& context) {
  if (!loader_takes_mods(profile.loader)) return fail(std::string(kNoModLoaderMessage));
  const PlanDownloader download = [&](const ModPlan& approved, const fs::path& staging) -> Status {
    // Entries and files belong together by position. An entry beyond the last file is not
    // downloaded, and install_record at the latest fails on it.
    const std::size_t pairs = std::min(approved.entries.size(), approved.files.size());
    for (std::size_t i = 0; i < pairs; ++i) {
      if (cancel.load()) return std::unexpected(cancelled_error("Mod kurulumu iptal edildi."));
      const InstalledModEntry& entry = approved.entries[i];
      const ModrinthFile& file = approved.files[i];
      const fs::path destination = staging / entry.filename;
      if (context.status) context.status(fmt::format("CurseForge'dan indiriliyor: {}", file.filename));
      // Built anew for each file because it copies the bytes completed so far: with files of 300
      // and 200 bytes, the second one reports from 300 on.
      const CurseForgeProgress reporter{.report = context.progress,
                                        .profile_id = context.profile_id,
                                        .completed_before = context.completed,
                                        .total = context.total};
      if (auto downloaded = download_curseforge_file(file, destination, cancel, context.progress ? &reporter : nullptr);
          !downloaded) {
        return downloaded;
      }
      context.completed += file.size;
      // Checked against the entry, not the file description, because the entry's digests are what
      // the manifest will hold.
      if (auto verified = verify_mod_hash(destination, entry.sha512, entry.sha1); !verified) return verified;
    }
    return {};
  };
  return apply_plan(game_dir, profile, std::move(plan), cancel, download);
}

}  // namespace zenvar
