#pragma once

// What a launcher that was killed in the middle of a write leaves behind, removed at the next
// start. Run under the data folder's lock, which proves that no other launcher is writing there:
// every such file is then a leftover, never a write in progress.

#include <filesystem>
#include <string_view>

namespace zenvar {

// A Java runtime installation unpacks into "runtimes/.staging-<uuid>" of the data folder before
// the folder is renamed into place; one that was killed leaves a whole runtime there.
inline constexpr std::string_view kJavaStagingPrefix = ".staging-";

// Removes, failures ignored:
// - the temporary files of write_atomic ("<stem>.<uuid>.tmp") in the folders of the launcher's
//   records: the data folder, minecraft, the installation receipts, each loader's folder of
//   stored loader definitions and the skin cache;
// - those of the launcher's own records at the top of each profile's game folder (its marker,
//   install record, mod manifests; for the client mod's game folder also its bridge file and
//   server list), those of the client mod's own jars in its mods folder ("ZClient.jar" and the
//   "ZenvarPerf-" performance jars), and nothing else of the player's game folders;
// - the zip library's temporary files of a backup write in each profile's backup folder, and
//   the start of a backup that its publication by copy (where the file system makes neither
//   no-replace renames nor hard links) left under its final name. A finished backup archive
//   still under its temporary name is published under its backup's name first, and its
//   temporary name goes only once the backup is whole there: where that move fails, the archive
//   stays for the next start;
// - the staging folders of Java runtime installations (remove_interrupted_java_installs).
void remove_interrupted_writes(const std::filesystem::path& data_dir);

// Removes the staging folders ".staging-<uuid>" in the data folder's "runtimes", with all they
// hold, failures ignored; a link of that name is left alone. Also run before each Java
// installation, which holds the data folder's lock too.
void remove_interrupted_java_installs(const std::filesystem::path& data_dir);

}  // namespace zenvar
