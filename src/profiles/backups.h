#pragma once

// Zip backups of a profile's game settings (its config folder and top-level settings files) in
// <data>/backups/<profile id>/.
//
// A backup is <nanoseconds since 1970>-<random UUID>.zip, holding first the manifest entry (the
// profile, the settings fingerprint and the list of files, compact JSON), then one entry per
// settings file named by its path relative to the game folder. Only the newest ten are kept.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/digest.h"
#include "foundation/error.h"
#include "foundation/uuid.h"
#include "records/migration_records.h"
#include "records/profile.h"

namespace zenvar {

// The settings files of one backup together, and the sizes a restore accepts, may not exceed this.
inline constexpr std::uint64_t kSettingsBackupSizeLimit = 268'435'456;
inline constexpr std::size_t kSettingsBackupsKept = 10;

inline constexpr std::string_view kBackupManifestEntry = ".zenvarlauncher-backup.json";
// Read from older backups when the current name is absent; never written.
inline constexpr std::string_view kOlderBackupManifestEntry = ".zlauncher-backup.json";

// The time a new backup is named after.
using BackupClock = std::function<std::chrono::system_clock::time_point()>;
// Receives the one status line that names the settings files a backup had to leave out.
using BackupNotice = std::function<void(const std::string&)>;

// Backs the profile's game settings up, unless the newest backup already holds the same ones.
// Gives none when the profile has no settings files yet, else the path of the newest backup
// (the new one, or the unchanged newest one). Settings files whose names a backup cannot hold
// (see SettingsFiles) are left out, and named in one line to `notice`; they never stop the backup.
Result<std::optional<std::filesystem::path>> backup_profile_settings(const std::filesystem::path& data_dir,
                                                                     const Profile& profile);
Result<std::optional<std::filesystem::path>> backup_profile_settings(const std::filesystem::path& data_dir,
                                                                     const Profile& profile,
                                                                     const BackupNotice& notice);
// The same, naming a new backup after the given clock's time.
Result<std::optional<std::filesystem::path>> backup_profile_settings(const std::filesystem::path& data_dir,
                                                                     const Profile& profile,
                                                                     const BackupClock& clock,
                                                                     const BackupNotice& notice = {});

// Whether a path relative to the game folder ("/" between components) belongs to a backup:
// anything below "config/", and the top-level files options*.txt, hotbar.nbt, servers.dat,
// servers.dat_old and realms_persistence.json. Bytes are compared exactly.
bool is_settings_path(std::string_view path);

// The settings files of a game folder, found on the disk.
struct SettingsFiles {
  // In backup order (ascending bytes): paths below the game folder, the names as the disk holds
  // them with "/" between them.
  std::vector<std::string> paths;
  // The settings files that a backup cannot hold under their own names, which are not UTF-8 or
  // hold a backslash: their paths lossily decoded, in ascending order. A colon is an ordinary
  // character and kept.
  std::vector<std::string> left_out;
};

// Adds every file below `folder` (a path below the open game folder) to `files`. Any link below
// it stops the walk with "Ayar klasöründe bağlantı var; yedekleme güvenli biçimde durduruldu.";
// a folder that cannot be read stops it with an error naming that folder.
Status collect_settings_tree(int game_folder, const std::string& folder, SettingsFiles& files);

// The settings files of a game folder: its top-level settings files and everything below its
// config folder, walked name by name without following a link. A top-level settings file that
// is a link fails with "Ayar dosyası bağlantı içeriyor.", a linked config folder with "config
// klasörü bağlantı içeriyor.". A missing game folder has none.
Result<SettingsFiles> collect_settings_files(const std::filesystem::path& game_dir);

// The settings fingerprint, built piece by piece: SHA-256 over the game version, then each
// settings path followed by the lower-case hexadecimal SHA-256 of its content, with nothing in
// between.
class SettingsFingerprint {
 public:
  explicit SettingsFingerprint(std::string_view version);
  void add(std::string_view path, std::string_view content_sha256);
  std::string finish();  // 64 lower-case hexadecimal characters

 private:
  Digest digest_;
};

// The fingerprint of the settings files of a game folder, each reached name by name without
// following a link (a file that cannot be read fails with an error naming it); fails
// with "Ayar yedeği 256 MB sınırını aşıyor. Dosyalarınız değiştirilmedi." as soon as their sizes
// together exceed kSettingsBackupSizeLimit.
Result<std::string> settings_fingerprint(const std::filesystem::path& game_dir, std::string_view version,
                                         const std::vector<std::string>& paths);

// The manifest's JSON text, refused when it would be too long to be read back
// (kBackupManifestReadLimit).
Result<std::string> backup_manifest_text(const Profile& profile, std::string_view fingerprint,
                                         const std::vector<std::string>& paths);

// <data>/backups/<profile id>. Creates nothing.
std::filesystem::path backups_dir(const std::filesystem::path& data_dir, const Profile& profile);

// The profile's backups, oldest first (ascending file names): the regular files of its backup
// folder named <decimal number>-<UUID>.zip; links and anything else there are passed over. No
// backup folder gives an empty list; a folder that cannot be looked at or listed, an error naming
// it with the system's reason.
Result<std::vector<std::filesystem::path>> list_backups(const std::filesystem::path& data_dir, const Profile& profile);

// Whether a file name in a backup folder is that of a backup a killed launcher left unfinished:
// "<time stamp>-<uuid>.tmp", the name a backup has while it is written, or the zip library's own
// temporary file of that write, "<time stamp>-<uuid>.tmp." followed by six letters or digits.
// Neither is ever listed as a backup.
bool is_partial_backup_name(std::string_view name);

// The manifest of a backup zip: its ".zenvarlauncher-backup.json" entry, else the older
// ".zlauncher-backup.json", of which at most kBackupManifestReadLimit bytes are read.
Result<BackupManifest> read_backup_manifest(const std::filesystem::path& backup);

// True when the manifest was read and names the profile and the fingerprint; an unreadable
// manifest never matches.
bool manifest_matches(const Result<BackupManifest>& manifest, const Uuid& profile_id, std::string_view fingerprint);

// Writes the backup zip of the settings paths to the temporary path, flushes it to disk and
// moves it to the final path, which must not exist yet. A write that fails removes the temporary
// file; a finished archive keeps it until the move has given the archive the final name, so a
// move that fails leaves the whole archive under the temporary name, which the next start
// publishes (remove_interrupted_writes).
Status write_backup_zip(std::string_view fingerprint, const std::filesystem::path& temporary, const Profile& profile,
                        const std::vector<std::string>& paths, const std::filesystem::path& game_dir,
                        const std::filesystem::path& final_path);

}  // namespace zenvar
