/*
 * Reads, checks, renders and writes a profile's mods.lock.json, and compares the mods folder with
 * it. The raw bytes are read under a size limit, parsed, then checked entry by entry;
 * scan_mods_folder starts from that checked list to tell managed jars from external ones. Writing
 * replaces the whole file and does not check the entries given. The reading and writing functions
 * do not take the manifest lock themselves, so a caller that reads, changes and writes must hold
 * it throughout.
 */
#include "mods/mod_manifest_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <nlohmann/json.hpp>

#include "foundation/files.h"
#include "foundation/text.h"
#include "platforms/modrinth_api.h"
#include "platforms/modrinth_file_check.h"
#include "mods/mod_file_checks.h"
#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

template <>
struct RecordTraits<ModList> : RecordOptions {
  static constexpr std::string_view name = "ModList";
  static constexpr auto fields = std::make_tuple(field("managed", &ModList::managed), field("external", &ModList::external));
};

}  // namespace zenvar::json

namespace zenvar {

namespace fs = std::filesystem;

fs::path manifest_path(const fs::path& game_dir) { return game_dir / "mods.lock.json"; }
fs::path mods_folder(const fs::path& game_dir) { return game_dir / "mods"; }

Result<std::string> read_mod_manifest(const fs::path& game_dir) {
  const fs::path path = manifest_path(game_dir);
  if (auto refused = refuse_links(path); !refused) return std::unexpected(refused.error());
  // O_NOFOLLOW covers the time after refuse_links: a link put in place between the check and the
  // open makes the open fail instead of being followed.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return std::string();
    return std::unexpected(file_error(errno, path));
  }
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t read = ::read(fd, buffer, sizeof buffer);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) {
      // Saved first because close may overwrite errno.
      const int error = errno;
      ::close(fd);
      return std::unexpected(file_error(error, path));
    }
    if (read == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(read));
    // Tested after each block, so memory stays near the limit even if the file grows while being
    // read; exactly 4 MiB still passes.
    if (bytes.size() > kMaxModManifestBytes) {
      ::close(fd);
      return fail("Mod manifesti çok büyük.");
    }
  }
  ::close(fd);
  return bytes;
}

Status check_manifest_entry(const InstalledModEntry& entry) {
  if (auto checked = check_modrinth_id(entry.project_id); !checked) return checked;
  if (auto checked = check_modrinth_id(entry.version_id); !checked) return checked;
  // Judged as a file record whose address is known to be approved: only the name and the digests
  // decide.
  const ModrinthFile record{.filename = entry.filename,
                            .url = "https://cdn.modrinth.com/validated.jar",
                            .size = 1,
                            .primary = true,
                            .hashes = {.sha1 = entry.sha1, .sha512 = entry.sha512}};
  return check_modrinth_file(record, kModFileEndings);
}

Result<std::vector<InstalledModEntry>> validate_mod_manifest(const fs::path& game_dir) {
  auto bytes = read_mod_manifest(game_dir);
  if (!bytes) return std::unexpected(bytes.error());
  // A missing manifest and an empty file both mean no managed mods, so neither reaches the parser
  // as bad JSON.
  if (bytes->empty()) return std::vector<InstalledModEntry>{};
  auto manifest = parse_manifest(*bytes);
  if (!manifest) return fail("mods.lock.json bozuk; hiçbir mod değiştirilmedi", manifest.error());
  if (manifest->entries.size() > kMaxManifestEntries) return fail("Mod sayısı sınırı aşıldı.");
  std::set<std::string, std::less<>> projects;
  std::set<std::string, std::less<>> names;
  for (const InstalledModEntry& entry : manifest->entries) {
    if (auto checked = check_manifest_entry(entry); !checked) return std::unexpected(checked.error());
    // A failed insertion reveals the repeat. File names are lowered first, so "A.jar" and "a.jar"
    // clash, while project ids are compared as written.
    if (!projects.insert(entry.project_id).second || !names.insert(ascii_lower(entry.filename)).second) {
      return fail("Mod manifestinde çakışma var.");
    }
  }
  return std::move(manifest->entries);
}

std::string render_manifest(const std::vector<InstalledModEntry>& entries) {
  return serialize_manifest(Manifest{.entries = entries});
}

Status write_mod_manifest(const fs::path& game_dir, const std::vector<InstalledModEntry>& entries) {
  return write_atomic(manifest_path(game_dir), render_manifest(entries));
}

// One mutex serves every profile. It is not recursive, so a thread that holds the lock must not
// ask for it again.
std::unique_lock<std::mutex> lock_mod_manifests() {
  static std::mutex manifests;
  return std::unique_lock(manifests);
}

fs::path disabled_name(const fs::path& game_dir, const InstalledModEntry& entry) {
  return mods_folder(game_dir) / (entry.enabled ? entry.filename : entry.filename + ".disabled");
}

void collect_requirements(const std::string& id, const std::map<std::string, const InstalledModEntry*>& index,
                          std::set<std::string>& seen) {
  // Inserting before following the requirements ends cycles: with a requiring b and b requiring a,
  // the second visit to a returns at once. An id missing from the index is still added.
  if (!seen.insert(id).second || index.empty()) return;
  const auto found = index.find(id);
  if (found == index.end()) return;
  for (const std::string& required : found->second->requires_) collect_requirements(required, index, seen);
}

Result<ModList> scan_mods_folder(const fs::path& game_dir) {
  auto entries = validate_mod_manifest(game_dir);
  if (!entries) return std::unexpected(entries.error());
  ModList list{.managed = std::move(*entries), .external = {}};
  std::set<std::string, std::less<>> managed_names;
  for (const InstalledModEntry& entry : list.managed) {
    // The name expected on disk depends on the enabled flag: a disabled a.jar claims
    // "a.jar.disabled", so a plain "a.jar" beside it is listed as external.
    managed_names.insert(disabled_name(game_dir, entry).filename().string());
  }
  const fs::path folder = mods_folder(game_dir);
  std::error_code error;
  // symlink_status does not follow a link, so even a dangling one counts as present and goes on to
  // refuse_links rather than passing for a missing folder.
  if (!fs::exists(fs::symlink_status(folder, error))) return list;
  if (auto refused = refuse_links(folder); !refused) return std::unexpected(refused.error());
  fs::directory_iterator items(folder, error);
  if (error) return std::unexpected(file_error(error, folder));
  for (; items != fs::directory_iterator(); items.increment(error)) {
    const std::string name = items->path().filename().string();
    if (managed_names.contains(name)) continue;
    if ((name.size() >= 4 && name.ends_with(".jar")) || (name.size() >= 13 && name.ends_with(".jar.disabled"))) {
      list.external.push_back(decode_lossy(name));
    }
  }
  // A failed increment makes the iterator equal to the end and leaves the loop, so without this
  // test a partial list would pass as complete.
  if (error) return std::unexpected(file_error(error, folder));
  return list;
}

std::string write_mod_list(const ModList& list) { return json::write_text(list); }

json::Value write_json(const ModList& value) { return json::write_record(value); }

json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModList>) {
  return json::describe_record<ModList>(describer);
}

}  // namespace zenvar
