#include "profiles/interrupted_writes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <string_view>
#include <system_error>

#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/uuid.h"
#include "platform/file_ops.h"
#include "profiles/backups.h"
#include "records/installation_records.h"
#include "records/profile.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;

using NamePattern = std::function<bool(std::string_view)>;

// The records the launcher writes at the top of a profile's game folder, by their stems.
constexpr std::array<std::string_view, 4> kGameFolderRecords{".zenvarlauncher-profile", ".zenvarlauncher-install",
                                                             ".zenvarlauncher-mods", "mods.lock"};
// The client mod's game folder also holds the bridge file and the server list the game reads.
constexpr std::array<std::string_view, 2> kClientModGameRecords{"bridge", "servers"};

// Removes the regular files (and links) of one folder whose names match; the folder itself is
// not walked into, and a missing one is fine.
void remove_matching(const fs::path& folder, const NamePattern& matches) {
  std::error_code error;
  for (fs::directory_iterator entry(folder, error); !error && entry != fs::directory_iterator(); entry.increment(error)) {
    const std::string name = entry->path().filename().native();
    std::error_code kind_error;
    if (!matches(name) || entry->symlink_status(kind_error).type() == fs::file_type::directory) continue;
    std::error_code ignored;
    fs::remove(entry->path(), ignored);
  }
}

constexpr std::size_t kTemporarySuffix = std::string_view(".00000000-0000-0000-0000-000000000000.tmp").size();

// The temporary files of write_atomic for records of these stems.
template <std::size_t N>
NamePattern record_temporaries(const std::array<std::string_view, N>& stems) {
  return [&stems](std::string_view name) {
    return is_atomic_write_temporary(name) &&
           std::ranges::find(stems, name.substr(0, name.size() - kTemporarySuffix)) != stems.end();
  };
}

// The temporary files of the jars that the client mod's preparation writes into its mods folder:
// the client mod itself (in any spelling of its name) and its performance jars.
bool client_mod_jar_temporary(std::string_view name) {
  if (!is_atomic_write_temporary(name)) return false;
  const std::string stem = ascii_lower(name.substr(0, name.size() - kTemporarySuffix));
  return stem == "zclient" || stem.starts_with("zenvarperf-");
}

// Each folder directly inside `parent`, links left out.
void for_each_folder(const fs::path& parent, const std::function<void(const fs::path&)>& visit) {
  std::error_code error;
  for (fs::directory_iterator entry(parent, error); !error && entry != fs::directory_iterator(); entry.increment(error)) {
    std::error_code kind_error;
    if (entry->symlink_status(kind_error).type() == fs::file_type::directory) visit(entry->path());
  }
}

// Whether a temporary backup's move to its backup name is done with, so that its temporary name
// may go; where not, it is tried now. The temporary file holds a finished archive: the zip
// library writes under a name of its own and gives the archive this one only once it is whole.
// Its backup's name (with the UUID the launcher drew) is the launcher's own record of the move,
// and what it holds tells how far the move came: a publication by copy stopped before it ended
// (platform::rename_no_replace), one whose removal of the source a power cut undid, or a move that
// failed or was stopped before it began. The move is finished rather than undone: a backup that
// holds all of the archive (a copy or a second name of it) keeps it; a copy that holds only its
// start gives way to the archive, which then takes the backup's name, as an archive with no
// backup beside it does when it reads as a backup. The temporary file stays until its backup is
// whole, so a move that fails again leaves it for the next start.
bool publication_done(const fs::path& temporary) {
  fs::path published = temporary;
  published.replace_extension(".zip");
  switch (platform::copy_left_by_move(temporary, published)) {
    case platform::CopyLeft::Whole:
      return true;
    case platform::CopyLeft::Start:
      if (::unlink(published.c_str()) != 0) return false;
      break;
    case platform::CopyLeft::None: {
      const auto archive = platform::regular_file_identity(temporary);
      if (archive && archive == platform::regular_file_identity(published)) return true;
      // Another file under the backup's name is no part of this move, and is never replaced.
      struct stat info {};
      if (::lstat(published.c_str(), &info) == 0 || errno != ENOENT) return false;
      // An archive that does not read as a backup (a power cut lost its content before it reached
      // the disk) holds nothing to keep.
      if (!read_backup_manifest(temporary)) return true;
      break;
    }
  }
  return static_cast<bool>(platform::rename_no_replace(temporary, published));
}

// A backup's temporary files: the zip library's own go, and a finished archive goes once its
// backup is whole (publication_done).
void remove_partial_backups(const fs::path& folder) {
  for (const fs::directory_entry& entry : folder_entries(folder)) {
    const fs::path& temporary = entry.path();
    const std::string name = temporary.filename().native();
    if (!is_partial_backup_name(name)) continue;
    std::error_code kind_error;
    if (entry.symlink_status(kind_error).type() == fs::file_type::directory) continue;
    if (temporary.extension() == ".tmp" && !publication_done(temporary)) continue;
    std::error_code ignored;
    fs::remove(temporary, ignored);
  }
}

}  // namespace

void remove_interrupted_writes(const fs::path& data_dir) {
  const NamePattern any_record = [](std::string_view name) { return is_atomic_write_temporary(name); };
  const fs::path game = data_dir / "minecraft";
  remove_matching(data_dir, any_record);
  remove_matching(game, any_record);
  remove_matching(install_receipts_dir(data_dir), any_record);
  for (const Loader loader : {Loader::Fabric, Loader::Quilt, Loader::NeoForge, Loader::Forge, Loader::OptiFine}) {
    remove_matching(game / ascii_lower(loader_name(loader)), any_record);
  }
  remove_matching(data_dir / "skins", any_record);

  const NamePattern game_folder_records = record_temporaries(kGameFolderRecords);
  const NamePattern client_mod_records = record_temporaries(kClientModGameRecords);
  for_each_folder(data_dir / "instances", [&](const fs::path& folder) { remove_matching(folder, game_folder_records); });
  remove_matching(data_dir / "zclient" / "game", [&](std::string_view name) {
    return game_folder_records(name) || client_mod_records(name);
  });
  remove_matching(data_dir / "zclient" / "game" / "mods", client_mod_jar_temporary);

  for_each_folder(data_dir / "backups", remove_partial_backups);
  remove_interrupted_java_installs(data_dir);
}

void remove_interrupted_java_installs(const fs::path& data_dir) {
  for_each_folder(data_dir / "runtimes", [](const fs::path& folder) {
    const std::string name = folder.filename().native();
    if (!name.starts_with(kJavaStagingPrefix) || !is_written_uuid(name.substr(kJavaStagingPrefix.size()))) return;
    // remove_all takes links inside away as links, never what they point to.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  });
}

}  // namespace zenvar
