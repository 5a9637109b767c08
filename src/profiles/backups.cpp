/*
 * Copies a profile's settings files into a zip in that profile's backup folder, and lists, reads
 * and thins out the backups kept there. One backup runs in a fixed order: collect and sort the
 * paths, fingerprint version, paths and contents, check the manifest's length, compare with the
 * newest backup, write under a temporary name, rename, then delete the excess. The fingerprint
 * ties the parts together: it decides whether a new backup is needed, goes into the manifest, and
 * is computed again by a restore. The settings files themselves are only read.
 */
#include "profiles/backups.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "foundation/files.h"
#include "foundation/safe_open.h"
#include "foundation/text.h"
#include "platform/file_ops.h"
#include "profiles/backup_zip.h"
#include "profiles/profile_folders.h"

namespace zenvar {
namespace {

constexpr std::string_view kSettingsFileLink = "Ayar dosyası bağlantı içeriyor.";
constexpr std::string_view kConfigFolderLink = "config klasörü bağlantı içeriyor.";
constexpr std::string_view kLinkBelowConfig = "Ayar klasöründe bağlantı var; yedekleme güvenli biçimde durduruldu.";
constexpr std::string_view kBackupTooLarge = "Ayar yedeği 256 MB sınırını aşıyor. Dosyalarınız değiştirilmedi.";
constexpr std::string_view kManifestTooLarge =
    "Ayar yedeğinin bilgi kaydı 16 MB sınırını aşıyor; yedek oluşturulmadı. Dosyalarınız değiştirilmedi.";
constexpr std::string_view kClockBefore1970 = "Sistem saati 1970 öncesini gösteriyor; yedek oluşturulmadı.";
constexpr const char* kConfigFolder = "config";

// Compared as whole names, directly in the game folder; is_settings_path matches the options files
// by pattern instead.
constexpr std::array<std::string_view, 4> kTopLevelSettingsFiles{"hotbar.nbt", "servers.dat", "servers.dat_old",
                                                                 "realms_persistence.json"};
// The largest unsigned 128-bit number, the bound of a backup name's time stamp.
constexpr std::string_view kMaxTimeStamp = "340282366920938463463374607431768211455";
// Files are hashed in pieces of this size, so a large one is never held in memory whole.
constexpr std::size_t kBackupBlockSize = 64 * 1024;

// Whether a backup can hold the file under its own name: the zip entry and the manifest carry
// UTF-8 text, and a backslash separates folders wherever a backup may be restored.
bool is_storable_name(std::string_view path) {
  return is_valid_utf8(path) && path.find('\\') == std::string_view::npos;
}

// A settings file found on the disk goes into the backup, or among those left out.
void take_settings_file(std::string path, SettingsFiles& files) {
  if (is_storable_name(path)) {
    files.paths.push_back(std::move(path));
  } else {
    // Names left out are kept for display only: the lossy text may differ from the name on the
    // disk and cannot be used to open the file.
    files.left_out.push_back(decode_lossy(path));
  }
}

std::unexpected<Error> folder_unreadable(std::string_view path, const std::error_code& error) {
  return fail(fmt::format("Ayar klasörü okunamadı: {}", decode_lossy(path)), Error::from_error_code(error));
}

// The cause stays attached below the sentence naming the file, so the system's own error is not
// lost.
std::unexpected<Error> file_unreadable(std::string_view path, Error cause) {
  return fail(fmt::format("Ayar dosyası okunamadı: {}", decode_lossy(path)), std::move(cause));
}

// A decimal number, an optional "+" before it, that fits in 128 unsigned bits.
bool is_time_stamp(std::string_view text) {
  // Only one sign is dropped: "++5" becomes "+5" and then fails the digit test.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return false;
  // Leading zeros do not change the value and must not count towards the length: "007" is judged
  // as "7". Text of zeros alone is the number 0 and passes.
  const std::size_t significant = text.find_first_not_of('0');
  if (significant == std::string_view::npos) return true;
  text.remove_prefix(significant);
  // Compared as text, since no built-in integer need hold 128 bits. The bound has 39 digits: fewer
  // digits are smaller, and at equal length the order of the characters is the order of the
  // numbers, so 39 digits beginning with "4" are refused.
  return text.size() < kMaxTimeStamp.size() || (text.size() == kMaxTimeStamp.size() && text <= kMaxTimeStamp);
}

// <time stamp>-<UUID in any standard form>.zip, the extension exactly "zip".
bool is_backup_name(const std::filesystem::path& name) {
  if (name.extension() != ".zip") return false;
  const std::string stem = name.stem().native();
  // Split at the first dash, because a UUID usually holds dashes of its own: in "17-" followed by
  // a UUID, the stamp is "17" and everything after that dash must parse as the UUID.
  const std::size_t dash = stem.find('-');
  if (dash == std::string::npos) return false;
  return is_time_stamp(std::string_view(stem).substr(0, dash)) && Uuid::parse(std::string_view(stem).substr(dash + 1));
}

// Plain comparisons do not depend on the locale and are well defined for negative char values,
// which the <cctype> functions are not.
bool is_ascii_alphanumeric(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Reads from the descriptor's current position to the end, so it must be freshly opened; closing
// it stays with the caller. The result has to equal hex_digest of the same bytes, since a restore
// feeds that into its own fingerprint.
Result<std::string> sha256_of_file(int fd) {
  Digest digest(DigestAlgorithm::Sha256);
  std::vector<char> block(kBackupBlockSize);
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got < 0) {
      // A signal interrupted the read before any byte arrived, so the same read is simply tried
      // again.
      if (errno == EINTR) continue;
      return std::unexpected(Error::from_errno(errno));
    }
    if (got == 0) break;
    digest.update(std::string_view(block.data(), static_cast<std::size_t>(got)));
  }
  return digest.finish();
}

// Nanoseconds since 1970 as decimal text: one second after the start of 1970 gives "1000000000". A
// negative count is refused because its minus sign would be taken for the dash that ends the
// stamp, leaving a name that is_backup_name does not accept.
Result<std::string> time_stamp(const BackupClock& clock) {
  const auto since_1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(clock().time_since_epoch());
  if (since_1970.count() < 0) return fail(std::string(kClockBefore1970));
  return std::to_string(since_1970.count());
}

// Deletes the oldest backups by name until kSettingsBackupsKept remain, never the one just
// written: with a clock set back its name may sort first.
Status keep_newest_backups(const std::filesystem::path& data_dir, const Profile& profile,
                           const std::filesystem::path& just_written) {
  auto backups = list_backups(data_dir, profile);
  if (!backups) return std::unexpected(std::move(backups.error()));
  // The comparison comes first because the sizes are unsigned: with fewer backups than the limit
  // the subtraction would wrap to a huge number and the loop would delete the old backups.
  std::size_t excess = backups->size() > kSettingsBackupsKept ? backups->size() - kSettingsBackupsKept : 0;
  for (const std::filesystem::path& backup : *backups) {
    if (excess == 0) break;
    // Skipping does not lower the excess. If the new backup sorts first and one is too many, the
    // second in the list goes instead.
    if (backup.filename() == just_written.filename()) continue;
    std::error_code removed;
    // A backup that has vanished since the listing gives no error here and counts as deleted.
    std::filesystem::remove(backup, removed);
    if (removed) return std::unexpected(file_error(removed, backup));
    --excess;
  }
  return {};
}

}  // namespace

bool is_settings_path(std::string_view path) {
  // Whatever lies below config counts, at any depth, but the bare name "config" does not. Only the
  // prefix is looked at; components such as ".." are refused by join_settings_path when a restore
  // builds its targets.
  if (path.starts_with("config/")) return true;
  if (path.find('/') != std::string_view::npos) return false;
  // Accepts "options.txt" as well as longer names such as "optionsof.txt".
  if (path.starts_with("options") && path.ends_with(".txt")) return true;
  return std::ranges::find(kTopLevelSettingsFiles, path) != kTopLevelSettingsFiles.end();
}

// Adds the files below the folder to those already collected. One entry that is neither a plain
// file nor a folder fails the whole walk, so no backup is made from part of the tree. The order of
// the walk does not matter, as the caller sorts the result.
Status collect_settings_tree(int game_folder, const std::string& folder, SettingsFiles& files) {
  // Folders still to list, as paths below the game folder; a work list, so depth costs no stack
  // and one descriptor at a time.
  std::vector<std::string> pending{folder};
  while (!pending.empty()) {
    const std::string current = std::move(pending.back());
    pending.pop_back();
    auto opened = open_folders_below(game_folder, current);
    if (!opened) return folder_unreadable(current, opened.error());
    auto entries = list_folder_at(opened->get());
    if (!entries) return folder_unreadable(current, entries.error());
    for (FolderEntry& entry : *entries) {
      // Paths are built with "/" from the game folder down, for example "config", "config/sub",
      // "config/sub/a.json". This form goes into the manifest and the zip entry names, and
      // is_settings_path expects it on restore.
      std::string path = current + "/" + entry.name;
      switch (entry.kind) {
        case EntryKind::Other:
          return fail(std::string(kLinkBelowConfig));
        case EntryKind::Folder:
          pending.push_back(std::move(path));
          break;
        case EntryKind::File:
          take_settings_file(std::move(path), files);
          break;
      }
    }
  }
  return {};
}

// A game folder that does not exist yields an empty result rather than an error, and
// backup_profile_settings then makes no backup.
Result<SettingsFiles> collect_settings_files(const std::filesystem::path& game_dir) {
  SettingsFiles files;
  std::error_code error;
  if (!std::filesystem::is_directory(game_dir, error)) return files;
  auto game_folder = open_folder(game_dir);
  if (!game_folder) return folder_unreadable(game_dir.native(), game_folder.error());
  auto entries = list_folder_at(game_folder->get());
  if (!entries) return folder_unreadable(game_dir.native(), entries.error());

  std::optional<EntryKind> config;
  for (FolderEntry& entry : *entries) {
    // Only remembered here: "config" itself is no settings path, so the next line passes it over,
    // and it is judged after the loop.
    if (entry.name == kConfigFolder) config = entry.kind;
    // The lossy text serves the pattern test only. An options file with invalid UTF-8 in its name
    // is thus still recognised and ends up among those left out, so the player can be told of it.
    if (!is_settings_path(decode_lossy(entry.name))) continue;
    // Refused only under a settings name; other links in the game folder are passed over, and so
    // is a folder that happens to be called "options.txt".
    if (entry.kind == EntryKind::Other) return fail(std::string(kSettingsFileLink));
    if (entry.kind == EntryKind::File) take_settings_file(std::move(entry.name), files);
  }
  // Without a config entry the optional is empty and equals neither kind, so both branches are
  // skipped.
  if (config == EntryKind::Other) return fail(std::string(kConfigFolderLink));
  if (config == EntryKind::Folder) {
    if (auto walked = collect_settings_tree(game_folder->get(), kConfigFolder, files); !walked) {
      return std::unexpected(walked.error());
    }
  }
  // A folder's listing comes in no fixed order, while the fingerprint depends on the order of the
  // paths. Unsorted, unchanged settings could look changed and be backed up again.
  std::ranges::sort(files.paths);
  std::ranges::sort(files.left_out);
  return files;
}

namespace {

// Joins the names with commas and turns control characters into "?", so "a", a line break and "b"
// become "a?b". The cast to unsigned matters: where char is signed, the bytes of a letter such as
// "ş" are negative and would be replaced too.
std::string left_out_notice(const std::vector<std::string>& left_out) {
  std::string names;
  for (const std::string& name : left_out) {
    if (!names.empty()) names.append(", ");
    // One line, whatever the names hold.
    for (const char c : name) names.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c);
  }
  return fmt::format("Adı yedeğe yazılamayan ayar dosyaları yedeklenmedi: {}", names);
}

}  // namespace

// The version goes in first, so the same files under another game version give another
// fingerprint.
SettingsFingerprint::SettingsFingerprint(std::string_view version) : digest_(DigestAlgorithm::Sha256) {
  digest_.update(version);
}

// Path and content digest follow each other in the order of the calls. Changing the order or the
// form would make existing backups fail the comparison in restore_from.
void SettingsFingerprint::add(std::string_view path, std::string_view content_sha256) {
  digest_.update(path);
  digest_.update(content_sha256);
}

std::string SettingsFingerprint::finish() { return digest_.finish(); }

// The paths must come in the order in which the manifest will list them, because a restore adds
// them in that order.
Result<std::string> settings_fingerprint(const std::filesystem::path& game_dir, std::string_view version,
                                         const std::vector<std::string>& paths) {
  auto game_folder = open_folder(game_dir);
  if (!game_folder) return folder_unreadable(game_dir.native(), game_folder.error());
  SettingsFingerprint fingerprint(version);
  std::uint64_t total = 0;
  for (const std::string& path : paths) {
    auto file = open_regular_file_below(game_folder->get(), path);
    if (!file) return file_unreadable(path, Error::from_error_code(file.error()));
    struct stat info {};
    if (::fstat(file->get(), &info) != 0) return file_unreadable(path, Error::from_errno(errno));
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // Written as a subtraction so that no sum can overflow; total never exceeds the limit, so the
    // difference cannot wrap. With a limit of 256 MiB and 200 MiB counted, 56 MiB remain and a
    // file of 60 MiB is refused.
    if (size > kSettingsBackupSizeLimit - total) return fail(std::string(kBackupTooLarge));
    total += size;
    auto content_digest = sha256_of_file(file->get());
    if (!content_digest) return file_unreadable(path, std::move(content_digest.error()));
    fingerprint.add(path, *content_digest);
  }
  return fingerprint.finish();
}

Result<std::string> backup_manifest_text(const Profile& profile, std::string_view fingerprint,
                                         const std::vector<std::string>& paths) {
  std::string text = serialize_backup_manifest(BackupManifest{profile, std::string(fingerprint), paths});
  // read_backup_manifest reads no more than this many bytes, so a longer manifest would come back
  // cut off and the backup could not be used. A text of exactly the limit still fits.
  if (text.size() > kBackupManifestReadLimit) return fail(std::string(kManifestTooLarge));
  return text;
}

// Recognises both forms an unfinished backup can have: a stamp, a dash and a UUID followed by
// ".tmp", or the same with a further suffix such as ".a1B2c3". The further suffix is cut off only
// when ".tmp" stands before it.
bool is_partial_backup_name(std::string_view name) {
  constexpr std::string_view kExtension = ".tmp";
  constexpr std::size_t kZipSuffixLetters = 6;
  // The zip library writes the file under its name, ".", and six random letters or digits.
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos &&
                                               name.size() - dot - 1 == kZipSuffixLetters &&
                                               std::ranges::all_of(name.substr(dot + 1), is_ascii_alphanumeric) &&
                                               name.substr(0, dot).ends_with(kExtension)) {
    name = name.substr(0, dot);
  }
  if (!name.ends_with(kExtension)) return false;
  name.remove_suffix(kExtension.size());
  const std::size_t dash = name.find('-');
  // A dash in first place means an empty stamp, which the digit test below would let through,
  // since it holds for no characters at all.
  if (dash == std::string_view::npos || dash == 0) return false;
  const std::string_view stamp = name.substr(0, dash);
  return std::ranges::all_of(stamp, [](char c) { return c >= '0' && c <= '9'; }) && is_written_uuid(name.substr(dash + 1));
}

// The folder depends on the profile's id alone, so changing its other fields leaves its backups
// within reach.
std::filesystem::path backups_dir(const std::filesystem::path& data_dir, const Profile& profile) {
  return data_dir / "backups" / profile.id.to_string();
}

Result<std::vector<std::filesystem::path>> list_backups(const std::filesystem::path& data_dir, const Profile& profile) {
  const std::filesystem::path folder = backups_dir(data_dir, profile);
  std::vector<std::filesystem::path> backups;
  std::error_code error;
  // Asked for its error only. A path that exists but is no folder is caught by the directory
  // iterator below.
  static_cast<void>(std::filesystem::status(folder, error));
  // Only a folder that is not there holds no backup. One that cannot be looked at (no access, a
  // failing disk, a file where a folder belongs on the way, a link to a drive that is not plugged
  // in) may hold them all: its error names it.
  if (error == std::errc::no_such_file_or_directory) {
    if (auto reachable = refuse_dangling_link_on_the_way(folder); !reachable) return std::unexpected(reachable.error());
    return backups;
  }
  if (error) return std::unexpected(file_error(error, folder));

  for (std::filesystem::directory_iterator entry(folder, error); !error; entry.increment(error)) {
    // The loop's condition watches the error, so the end is tested here. A failure to open or
    // advance leaves the loop and is returned below, rather than passing a shortened list off as
    // complete.
    if (entry == std::filesystem::directory_iterator()) break;
    // Only a regular file counts; a link is not followed, even to a backup.
    std::error_code unreadable;
    const std::filesystem::file_status status = entry->symlink_status(unreadable);
    // An entry whose kind cannot be read, perhaps because it has just been deleted, is skipped
    // without failing the list.
    if (unreadable || !std::filesystem::is_regular_file(status)) continue;
    if (is_backup_name(entry->path().filename())) backups.push_back(entry->path());
  }
  if (error) return std::unexpected(file_error(error, folder));
  // Callers take the last element as the newest. Order by name is order by time as long as the
  // stamps have equally many digits, as nanosecond counts from late 2001 onwards do with 19.
  std::ranges::sort(backups, {}, [](const std::filesystem::path& path) { return path.filename().native(); });
  return backups;
}

Result<BackupManifest> read_backup_manifest(const std::filesystem::path& backup) {
  auto archive = BackupZipReader::open(backup);
  if (!archive) return std::unexpected(std::move(archive.error()));
  // Falls back to the older entry name. If neither is there, the locate below fails and its error
  // is returned.
  const std::string_view name =
      archive->contains(kBackupManifestEntry) ? kBackupManifestEntry : kOlderBackupManifestEntry;
  auto index = archive->locate(name);
  if (!index) return std::unexpected(std::move(index.error()));
  auto text = archive->read_prefix(*index, kBackupManifestReadLimit);
  if (!text) return std::unexpected(std::move(text.error()));
  return parse_backup_manifest(*text);
}

// A manifest that could not be read counts as no match, so a damaged newest backup leads to a
// fresh one instead of stopping the backup.
bool manifest_matches(const Result<BackupManifest>& manifest, const Uuid& profile_id, std::string_view fingerprint) {
  return manifest && manifest->profile.id == profile_id && manifest->fingerprint == fingerprint;
}

Status write_backup_zip(std::string_view fingerprint, const std::filesystem::path& temporary, const Profile& profile,
                        const std::vector<std::string>& paths, const std::filesystem::path& game_dir,
                        const std::filesystem::path& final_path) {
  auto manifest = backup_manifest_text(profile, fingerprint, paths);
  if (!manifest) return std::unexpected(std::move(manifest.error()));
  // Must stay open until write_backup_archive returns, because the settings files are opened below
  // this descriptor only while the archive is being finished.
  auto game_folder = open_folder(game_dir);
  if (!game_folder) return folder_unreadable(game_dir.native(), game_folder.error());
  if (auto written = write_backup_archive(temporary, kBackupManifestEntry, *manifest, game_folder->get(), paths);
      !written) {
    // The removal's own error is dropped so that the caller gets the reason the write failed.
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return written;
  }
  // From here on the archive is whole: it stays under its temporary name until it has the
  // backup's, so a move that fails leaves it for the next start to publish.
  if (auto published = platform::rename_no_replace(temporary, final_path); !published) {
    return std::unexpected(rename_error(published.error(), temporary, final_path));
  }
  return {};
}

Result<std::optional<std::filesystem::path>> backup_profile_settings(const std::filesystem::path& data_dir,
                                                                     const Profile& profile) {
  // With an empty notice the files left out go unreported.
  return backup_profile_settings(data_dir, profile, BackupNotice());
}

Result<std::optional<std::filesystem::path>> backup_profile_settings(const std::filesystem::path& data_dir,
                                                                     const Profile& profile,
                                                                     const BackupNotice& notice) {
  return backup_profile_settings(data_dir, profile, [] { return std::chrono::system_clock::now(); }, notice);
}

// Returns nothing when there are no settings files, the newest backup's path when it already holds
// the same state, and otherwise the path of the new backup.
Result<std::optional<std::filesystem::path>> backup_profile_settings(const std::filesystem::path& data_dir,
                                                                     const Profile& profile,
                                                                     const BackupClock& clock,
                                                                     const BackupNotice& notice) {
  if (auto marker = write_profile_marker(data_dir, profile); !marker) return std::unexpected(marker.error());
  const std::filesystem::path game_dir = profile_game_dir(data_dir, profile);
  auto files = collect_settings_files(game_dir);
  if (!files) return std::unexpected(std::move(files.error()));
  // What a backup cannot hold never stops it, nor the launch or restore that waits for it.
  if (!files->left_out.empty() && notice) notice(left_out_notice(files->left_out));
  const std::vector<std::string>& paths = files->paths;
  if (paths.empty()) return std::nullopt;

  // Every refusal comes before anything is written to the backup folder, that of a manifest too
  // long to be read back included.
  auto fingerprint = settings_fingerprint(game_dir, profile.version, paths);
  if (!fingerprint) return std::unexpected(std::move(fingerprint.error()));
  if (auto manifest = backup_manifest_text(profile, *fingerprint, paths); !manifest) {
    return std::unexpected(std::move(manifest.error()));
  }

  auto existing = list_backups(data_dir, profile);
  if (!existing) return std::unexpected(std::move(existing.error()));
  // Only the newest backup is compared. Settings changed from A to B and back to A are saved
  // again, so the last backup in the list matches the current state.
  if (!existing->empty() && manifest_matches(read_backup_manifest(existing->back()), profile.id, *fingerprint)) {
    return existing->back();
  }

  auto stamp = time_stamp(clock);
  if (!stamp) return std::unexpected(std::move(stamp.error()));
  const std::filesystem::path folder = backups_dir(data_dir, profile);
  // The random UUID keeps two backups with the same stamp apart.
  const std::filesystem::path final_path = folder / (*stamp + "-" + Uuid::random_v4().to_string() + ".zip");
  if (auto created = create_folders(folder); !created) return std::unexpected(created.error());
  std::filesystem::path temporary = final_path;
  // Only the extension changes, so the file lies in the same folder, where a rename suffices to
  // publish it. Until then is_backup_name refuses it and list_backups does not show it.
  temporary.replace_extension(".tmp");
  if (auto written = write_backup_zip(*fingerprint, temporary, profile, paths, game_dir, final_path); !written) {
    return std::unexpected(written.error());
  }

  // Runs only once the new backup has its final name, so an old one is never deleted for a backup
  // that was not completed.
  if (auto kept = keep_newest_backups(data_dir, profile, final_path); !kept) return std::unexpected(kept.error());
  return final_path;
}

}  // namespace zenvar
