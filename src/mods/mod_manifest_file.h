#pragma once

// A profile's mods.lock.json: the launcher's only memory of which jars in the profile's mods
// folder it installed. Reading and checking it, rendering it, the names of an entry's file, the
// requirement closure, and the listing of a profile's managed and external mods.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/error.h"
#include "records/mod_manifest.h"

namespace zenvar {

inline constexpr std::size_t kMaxModManifestBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxManifestEntries = 256;

// <game folder>/mods.lock.json and <game folder>/mods.
std::filesystem::path manifest_path(const std::filesystem::path& game_dir);
std::filesystem::path mods_folder(const std::filesystem::path& game_dir);

// The raw bytes of the manifest, empty when there is none. A link is refused; more than 4 MiB is
// "Mod manifesti çok büyük.".
Result<std::string> read_mod_manifest(const std::filesystem::path& game_dir);

// The manifest read and checked: not JSON of its form is "mods.lock.json bozuk; hiçbir mod
// değiştirilmedi" (the reader's description as cause), more than 256 entries "Mod sayısı sınırı
// aşıldı.", a repeated project id or file name (ASCII case ignored) "Mod manifestinde çakışma
// var.", and each entry must pass check_manifest_entry.
Result<std::vector<InstalledModEntry>> validate_mod_manifest(const std::filesystem::path& game_dir);

// Both ids Modrinth-shaped ("Modrinth kimliği geçersiz."); a safe ".jar" name and at least one
// well-formed digest, judged by the same rules as a Modrinth file record.
Status check_manifest_entry(const InstalledModEntry& entry);

// The manifest file's text for these entries.
std::string render_manifest(const std::vector<InstalledModEntry>& entries);

// Replaces the manifest atomically with these entries.
Status write_mod_manifest(const std::filesystem::path& game_dir, const std::vector<InstalledModEntry>& entries);

// Every read-change-write of a manifest holds this lock, so that two changes in one process
// never interleave.
std::unique_lock<std::mutex> lock_mod_manifests();

// <game folder>/mods/<filename>, with ".disabled" appended for a disabled entry.
std::filesystem::path disabled_name(const std::filesystem::path& game_dir, const InstalledModEntry& entry);

// Adds `id` and, transitively, every project that the index says it requires.
void collect_requirements(const std::string& id, const std::map<std::string, const InstalledModEntry*>& index,
                          std::set<std::string>& seen);

struct ModList {
  std::vector<InstalledModEntry> managed;
  std::vector<std::string> external;  // in listing order
};

// The manifest's entries and the other ".jar" and ".jar.disabled" names in the mods folder.
Result<ModList> scan_mods_folder(const std::filesystem::path& game_dir);

// {"managed":[...],"external":[...]} in compact form.
std::string write_mod_list(const ModList& list);
json::Value write_json(const ModList& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModList>);

}  // namespace zenvar
