/*
 * Writes a small JSON record of a profile's version and loader, and works out a profile's status
 * from the files on disk. The status check goes through the version document, the jar, the
 * manifest hash, the jar size, the loader's merge, the libraries, the asset index and lastly
 * check_installation, and the first step that fails decides the answer. The merged document
 * replaces the plain one halfway, so the later steps see what the loader adds. Steps that need a
 * manifest entry are skipped when the list has none for this version.
 */
#include "loaders/install_record.h"

#include <sys/stat.h>

#include <algorithm>

#include "foundation/digest.h"
#include "foundation/files.h"
#include "game/installed_versions.h"
#include "game/library_rules.h"
#include "game/version_document.h"
#include "loaders/loader_dispatch.h"
#include "profiles/profile_folders.h"
#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar {
namespace {

// What the profile was last launched or installed with.
struct InstallRecord {
  std::string version;
  std::string sha1;
  Loader loader = Loader::Vanilla;
  std::optional<std::string> loader_version;
};

}  // namespace
}  // namespace zenvar

namespace zenvar::json {

// A specialization cannot be declared inside the anonymous namespace, so that one is closed above
// and reopened below. InstallRecord is still found here because both halves are in one translation
// unit.
template <>
struct RecordTraits<InstallRecord> : RecordOptions {
  static constexpr std::string_view name = "InstallRecord";
  static constexpr auto fields =
      std::make_tuple(field("version", &InstallRecord::version), field("sha1", &InstallRecord::sha1),
                      field("loader", &InstallRecord::loader), field("loader_version", &InstallRecord::loader_version));
};

}  // namespace zenvar::json

namespace zenvar {
namespace {

json::Value write_json(const InstallRecord& record) { return json::write_record(record); }

struct FileFacts {
  bool regular = false;
  std::uint64_t size = 0;
};

// stat follows links, so a link to a regular file counts as one. A missing path, a folder or a
// failed stat all give the default facts, which callers read as "not there".
FileFacts file_facts(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return {true, static_cast<std::uint64_t>(info.st_size)};
}

// Every library of the document that applies here and names a path is on disk.
bool libraries_present(const nlohmann::json& document, const std::filesystem::path& libraries_dir) {
  const nlohmann::json* libraries = member(document, "libraries");
  // Without a list there is nothing to look for, so the document passes.
  if (libraries == nullptr || !libraries->is_array()) return true;
  return std::ranges::all_of(*libraries, [&](const nlohmann::json& library) {
    if (!rules_allow(member(library, "rules"))) return true;
    const std::string* path = text_member(member_at(library, {"downloads", "artifact"}), "path");
    if (path == nullptr) return true;
    // The path comes from the document; one that safe_join refuses counts as a missing library.
    auto file = safe_join(libraries_dir, *path);
    return file && file_facts(*file).regular;
  });
}

}  // namespace

Status write_install_record(const std::filesystem::path& data_dir, const Profile& profile,
                            const ManifestVersion& version) {
  // The hash is the manifest's, the other three values are the profile's; no file is read or
  // hashed here.
  const InstallRecord record{profile.version, version.sha1, profile.loader, profile.loader_version};
  return write_atomic_when_changed(profile_game_dir(data_dir, profile) / ".zenvarlauncher-install.json",
                                   json::write_text(record));
}

ProfileStatus check_install_record(const std::filesystem::path& data_dir, const Profile& profile,
                                   std::span<const ManifestVersion> versions) {
  const std::filesystem::path game_dir = data_dir / "minecraft";
  auto folder = safe_join(game_dir / "versions", profile.version);
  // The version also names the folder, so an id that safe_join refuses reads as not installed.
  if (!folder) return ProfileStatus::NotInstalled;
  auto text = read_file(*folder / (profile.version + ".json"));
  if (!text) return ProfileStatus::NotInstalled;
  const FileFacts jar = file_facts(*folder / (profile.version + ".jar"));
  if (!jar.regular || jar.size == 0) return ProfileStatus::NotInstalled;
  const auto entry = std::ranges::find(versions, profile.version, &ManifestVersion::id);
  // Hashes the raw text before any parsing, so even a changed space gives an update.
  if (entry != versions.end() && hex_digest(DigestAlgorithm::Sha1, *text) != entry->sha1) {
    return ProfileStatus::UpdateAvailable;
  }
  auto document = json::parse_value(*text);
  if (!document) return ProfileStatus::UpdateAvailable;
  // Compared only when the document gives an unsigned size: with 1000 there and a jar of 999 bytes
  // an update is due, while a document without a size passes.
  if (const nlohmann::json* size = member_at(*document, {"downloads", "client", "size"});
      size != nullptr && size->is_number_unsigned() && size->get<std::uint64_t>() != jar.size) {
    return ProfileStatus::UpdateAvailable;
  }
  const LoaderDispatch loaders;
  if (profile.loader != Loader::Vanilla) {
    // The stored definition is looked up by loader version, so a profile that names none has
    // nothing to be checked against.
    if (!profile.loader_version) return ProfileStatus::NotInstalled;
    auto definition = loaders.loader_definition(data_dir, profile.loader, profile.version, *profile.loader_version);
    if (!definition) return ProfileStatus::NotInstalled;
    auto merged = merge_loader_version(profile.loader, *document, definition->document, profile.version);
    if (!merged) return ProfileStatus::UpdateAvailable;
    // From here on the libraries and the asset index are those of the merged document.
    document = std::move(*merged);
  }
  if (!libraries_present(*document, game_dir / "libraries")) return ProfileStatus::NotInstalled;
  if (const std::string* index = text_member(member(*document, "assetIndex"), "id")) {
    auto file = safe_join(game_dir / "assets" / "indexes", *index + ".json");
    if (!file || !file_facts(*file).regular) return ProfileStatus::NotInstalled;
  }
  // check_installation takes the manifest entry, so it must stay behind the end() test.
  if (entry != versions.end() &&
      !check_installation(data_dir, Combination{profile.version, profile.loader, profile.loader_version}, *entry,
                          loaders)) {
    return ProfileStatus::NotInstalled;
  }
  return ProfileStatus::Installed;
}

}  // namespace zenvar
