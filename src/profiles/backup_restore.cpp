#include "profiles/backup_restore.h"

#include <string>
#include <utility>
#include <vector>
#include <fmt/format.h>

#include "foundation/digest.h"
#include "foundation/files.h"
#include "platform/file_links.h"
#include "profiles/backup_zip.h"
#include "profiles/profile_folders.h"

namespace zenvar {
namespace {

constexpr std::string_view kOtherProfile = "Yedek başka bir profile ait.";
constexpr std::string_view kUnexpectedFile = "Yedekte beklenmeyen dosya var.";
constexpr std::string_view kTargetLink = "Hedef ayar yolu bağlantı içeriyor.";
constexpr std::string_view kRestoreEntryTooLarge = "Yedek çok büyük.";
constexpr std::string_view kIntegrityFailed = "Yedek bütünlük kontrolü başarısız; mevcut ayarlar değiştirilmedi.";
constexpr std::string_view kInvalidPath = "Geçersiz indirme yolu";

struct PendingWrite {
  std::filesystem::path target;
  std::string content;
};

// Whether the game folder, or any folder or file on the way from it to the target, is a link
// through which a write could leave the game folder. What does not exist yet is passed over.
bool crosses_link(const std::filesystem::path& game_dir, const std::filesystem::path& target) {
  std::filesystem::path current = game_dir;
  if (platform::is_link(current)) return true;
  for (const std::filesystem::path& component : target.lexically_relative(game_dir)) {
    current /= component;
    if (platform::is_link(current)) return true;
  }
  return false;
}

// A settings path of the manifest below the game folder: plain names joined by "/", none empty,
// "." or "..", and neither a backslash (a folder separator elsewhere, and never written by a
// backup) nor NUL. A colon is an ordinary character of a name here, as on the disk.
Result<std::filesystem::path> join_settings_path(const std::filesystem::path& game_dir, std::string_view path) {
  std::filesystem::path joined = game_dir;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view name = path.substr(start, end - start);
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) {
      return fail(std::string(kInvalidPath));
    }
    joined /= name;
    start = end + 1;
  }
  return joined;
}

// Restores from one backup; what goes wrong is said by the caller, which names the backup.
Status restore_from(const std::filesystem::path& newest, const std::filesystem::path& data_dir, const Profile& profile,
                    const BackupClock& clock) {
  auto manifest = read_backup_manifest(newest);
  if (!manifest) return std::unexpected(std::move(manifest.error()));
  if (manifest->profile.id != profile.id) return fail(std::string(kOtherProfile));

  const std::filesystem::path game_dir = profile_game_dir(data_dir, profile);
  auto archive = BackupZipReader::open(newest);
  if (!archive) return std::unexpected(std::move(archive.error()));

  // The fingerprint is taken over the version the backup was made for, not the current one.
  SettingsFingerprint fingerprint(manifest->profile.version);
  std::uint64_t total = 0;
  std::vector<PendingWrite> pending;
  for (const std::string& path : manifest->files) {
    if (!is_settings_path(path)) return fail(std::string(kUnexpectedFile));
    auto target = join_settings_path(game_dir, path);
    if (!target) return std::unexpected(std::move(target.error()));
    if (crosses_link(game_dir, *target)) return fail(std::string(kTargetLink));

    auto index = archive->locate(path);
    if (!index) return std::unexpected(std::move(index.error()));
    auto size = archive->declared_size(*index);
    if (!size) return std::unexpected(std::move(size.error()));
    if (*size > kSettingsBackupSizeLimit - total) return fail(std::string(kRestoreEntryTooLarge));
    total += *size;
    auto content = archive->read_whole(*index, *size);
    if (!content) return std::unexpected(std::move(content.error()));

    fingerprint.add(path, hex_digest(DigestAlgorithm::Sha256, *content));
    pending.push_back({std::move(*target), std::move(*content)});
  }
  if (fingerprint.finish() != manifest->fingerprint) return fail(std::string(kIntegrityFailed));

  if (auto saved = backup_profile_settings(data_dir, profile, clock); !saved) return std::unexpected(saved.error());
  for (const PendingWrite& write : pending) {
    if (auto written = write_atomic(write.target, write.content); !written) return written;
  }
  return {};
}

}  // namespace

Status restore_profile_settings(const std::filesystem::path& data_dir, const Profile& profile) {
  return restore_profile_settings(data_dir, profile, [] { return std::chrono::system_clock::now(); });
}

Status restore_profile_settings(const std::filesystem::path& data_dir, const Profile& profile,
                                const BackupClock& clock) {
  auto backups = list_backups(data_dir, profile);
  if (!backups) return std::unexpected(std::move(backups.error()));
  if (backups->empty()) return fail(std::string(kNoSettingsBackupText));
  const std::filesystem::path& newest = backups->back();
  // The zip library's and the checks' texts say only what was wrong inside: the player is told
  // that the restore failed, and which backup, by its file name in the backup folder.
  if (auto restored = restore_from(newest, data_dir, profile, clock); !restored) {
    return std::unexpected(
        Error(fmt::format("Ayar yedeği {} geri yüklenemedi", newest.filename().string()), std::move(restored.error())));
  }
  return {};
}

}  // namespace zenvar
