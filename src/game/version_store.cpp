/*
 * Works out which files make up an installed combination, checks them by SHA-1 and records them in
 * a receipt. start_list checks the ids and begins the list with the version document; finish_list
 * adds the loader definition, client jar, libraries and assets, then sorts. The recording
 * functions verify the whole list before they write the receipt, and differ in whether the
 * documents come from disk or from a launch that already holds them. Removal builds no list: it
 * deletes the receipt and the version's own files.
 */
#include "game/version_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <fmt/format.h>

#include "foundation/cancel.h"
#include "foundation/digest.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "game/library_rules.h"
#include "game/verified_store.h"
#include "game/version_document.h"
#include "game/version_ids.h"
#include "records/json/document.h"

namespace zenvar {
namespace {

constexpr std::string_view kMissingField = "Dosya tanımı eksik";

// A text member that the file list needs, or "Dosya tanımı eksik".
Result<std::string> required_string(const nlohmann::json* object, std::string_view key) {
  // text_member accepts a null object, so a holder that was not found gives the same error as a
  // key that is missing or not a text.
  const std::string* text = text_member(object, key);
  if (text == nullptr) return fail(std::string(kMissingField));
  return *text;
}

// The file list as it is built: each pair is checked when it is added.
class FileList {
 public:
  // Only a pointer to the folder's path is kept, so data_dir must outlive the list.
  explicit FileList(const std::filesystem::path& data_dir) : data_dir_(&data_dir) {}

  Status add(std::string path, std::string_view digest) {
    // The joined path is thrown away: the join only serves to refuse paths that safe_join does not
    // accept, and the relative path is what gets stored.
    if (auto joined = safe_join(*data_dir_, path); !joined) return std::unexpected(joined.error());
    if (!is_sha1_hex(digest)) return fail("Geçersiz dosya özeti.");
    // Lower case gives one digest one spelling, which the removal of duplicates in take_sorted
    // depends on.
    files_.push_back(ReceiptFile{std::move(path), ascii_lower(digest)});
    return {};
  }

  // Sorting by path brings repeats side by side, which unique needs because it compares neighbours
  // only. Repeats are normal: two asset names with the same hash lead to one object file. The
  // entries are moved out, so the list is spent after this call.
  std::vector<ReceiptFile> take_sorted() {
    std::ranges::stable_sort(files_, {}, &ReceiptFile::path);
    const auto duplicates = std::ranges::unique(files_);
    files_.erase(duplicates.begin(), duplicates.end());
    return std::move(files_);
  }

 private:
  const std::filesystem::path* data_dir_;
  std::vector<ReceiptFile> files_;
};

Result<nlohmann::json> read_json_file(const std::filesystem::path& path) {
  auto text = read_file(path);
  if (!text) return std::unexpected(text.error());
  return json::parse_value(*text);
}

// The part of a path below the data folder with "/" separators, or none when it lies outside.
std::optional<std::string> relative_to_data_dir(const std::filesystem::path& path,
                                                const std::filesystem::path& data_dir) {
  // This works on the text of the paths, so links are not followed and the file need not exist.
  // With the data folder /d, /d/a/../b.json gives "b.json", while /e/x.json gives "../e/x.json",
  // whose first part marks it as outside. An empty result means that no relative path exists, as
  // between an absolute and a relative one.
  const std::filesystem::path relative = path.lexically_normal().lexically_relative(data_dir.lexically_normal());
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  std::string text = relative.generic_string();
  std::ranges::replace(text, '\\', '/');
  return text;
}

// The digest a library is listed with. A loader's installer writes some of its libraries itself
// (OptiFine's patched jar, for one), so their documents carry no digest: such a file is listed
// with the digest it has on disk, and a later change to it no longer matches the receipt.
Result<std::string> listed_digest(const nlohmann::json* artifact, bool loader_library, const std::string& path,
                                  const std::filesystem::path& data_dir) {
  const std::string* sha1 = text_member(artifact, "sha1");
  // An ordinary library must bring its digest, and a malformed one is refused later by
  // FileList::add. Only a loader library whose digest is missing or malformed goes on to be hashed
  // from disk.
  if (!loader_library || (sha1 != nullptr && is_sha1_hex(*sha1))) return required_string(artifact, "sha1");
  // The folder matches the prefix that add_libraries puts before the path, so the file hashed here
  // is the file that gets listed.
  auto file = safe_join(data_dir / "minecraft" / "libraries", path);
  if (!file) return std::unexpected(file.error());
  return file_digest(*file, DigestAlgorithm::Sha1);
}

Status add_libraries(FileList& files, const nlohmann::json& document, const std::filesystem::path& data_dir) {
  const nlohmann::json* libraries = member(document, "libraries");
  if (libraries == nullptr || !libraries->is_array()) return fail("Kütüphane listesi eksik");
  for (const nlohmann::json& library : *libraries) {
    // Disallowed libraries are left out whole, the plain artifact as well as the native one.
    if (!rules_allow(member(library, "rules"))) continue;
    std::vector<const nlohmann::json*> artifacts;
    if (const nlohmann::json* artifact = member_at(library, {"downloads", "artifact"});
        artifact != nullptr && !artifact->is_null()) {
      artifacts.push_back(artifact);
    }
    // A library may add two files, its plain artifact and a native one. An absent plain artifact
    // is simply not added, but a classifier that is named and not found stays in as null, so that
    // the path check below fails for an ordinary library and skips a loader's.
    if (const auto classifier = native_classifier(library)) {
      artifacts.push_back(member_at(library, {"downloads", "classifiers", *classifier}));  // null: missing
    }
    // Only the presence of this text marks a loader library; its value is not looked at.
    const bool loader_library = text_member(library, "zenvarlauncher_loader") != nullptr;
    for (const nlohmann::json* artifact : artifacts) {
      const std::string* path_value = text_member(artifact, "path");
      const bool usable_path = path_value != nullptr && !path_value->empty();
      // A loader library without a path of its own is managed by its loader's installer.
      if (!usable_path && loader_library) continue;
      auto path = required_string(artifact, "path");
      if (!path) return std::unexpected(path.error());
      auto sha1 = listed_digest(artifact, loader_library, *path, data_dir);
      if (!sha1) return std::unexpected(sha1.error());
      if (auto added = files.add("minecraft/libraries/" + *path, *sha1); !added) return added;
    }
  }
  return {};
}

// The index as the caller parsed it, or read from its file when the caller has none.
Status add_assets(FileList& files, const nlohmann::json& document, const std::filesystem::path& data_dir,
                  const nlohmann::json* parsed_index) {
  const nlohmann::json* asset_index = member(document, "assetIndex");
  auto id = required_string(asset_index, "id");
  if (!id) return std::unexpected(id.error());
  auto sha1 = required_string(asset_index, "sha1");
  if (!sha1) return std::unexpected(sha1.error());
  const std::string index_path = "minecraft/assets/indexes/" + *id + ".json";
  if (auto added = files.add(index_path, *sha1); !added) return added;
  // Declared outside the block because parsed_index points into it until the end of the function.
  std::optional<nlohmann::json> read_index;
  if (parsed_index == nullptr) {
    auto joined = safe_join(data_dir, index_path);
    if (!joined) return std::unexpected(joined.error());
    // The index is on the list itself, so its bytes are compared with its digest when the list is
    // verified, not here.
    auto index_document = read_json_file(*joined);
    if (!index_document) return std::unexpected(index_document.error());
    read_index = std::move(*index_document);
    parsed_index = &*read_index;
  }
  const nlohmann::json* objects = member(*parsed_index, "objects");
  if (objects == nullptr || !objects->is_object()) return fail("Kaynak listesi eksik");
  for (const auto& [name, object] : objects->items()) {
    auto hash = required_string(&object, "hash");
    if (!hash) return std::unexpected(hash.error());
    // The hash becomes part of the path, so it is checked before the path is built. A hash that
    // starts with "AB12" is stored under objects/ab/ with its full lower-case hash as the file
    // name.
    if (!is_sha1_hex(*hash)) return fail("Geçersiz kaynak özeti.");
    const std::string lower = ascii_lower(*hash);
    if (auto added = files.add("minecraft/assets/objects/" + lower.substr(0, 2) + "/" + lower, lower); !added) {
      return added;
    }
  }
  return {};
}

// The rules on the combination and the entry, then the list with the version file in it.
Result<FileList> start_list(const std::filesystem::path& data_dir, const Combination& combination,
                            const ManifestVersion& manifest_entry) {
  // The version id goes into the path below, so the id rules must pass first.
  if (auto checked = checked_loader_version(combination); !checked) return std::unexpected(checked.error());
  // The entry supplies the digest for this version's document, so an entry for another version
  // would list the wrong one.
  if (manifest_entry.id != combination.mc) return fail("Sürüm eşleşmiyor.");
  FileList files(data_dir);
  const std::string& mc = combination.mc;
  if (auto added = files.add("minecraft/versions/" + mc + "/" + mc + ".json", manifest_entry.sha1); !added) {
    return std::unexpected(added.error());
  }
  return files;
}

// The rest of the list, from the vanilla version file (already checked against the manifest
// entry) and the asset index (read from its file when not given).
Result<std::vector<ReceiptFile>> finish_list(FileList files, const std::filesystem::path& data_dir,
                                             const Combination& combination, const nlohmann::json& vanilla,
                                             const nlohmann::json* asset_index, const LoaderProfiles& loaders) {
  const std::string& mc = combination.mc;
  // Points at the vanilla document or at merged, which is declared out here so that it outlives
  // the block that fills it.
  const nlohmann::json* document = &vanilla;
  std::optional<nlohmann::json> merged;
  if (combination.loader != Loader::Vanilla) {
    // Both callers run start_list first, which refuses a loader without a version, so the empty
    // fallback only satisfies the type.
    const std::string loader_version = combination.loader_version.value_or("");
    auto definition = loaders.loader_definition(data_dir, combination.loader, mc, loader_version);
    if (!definition) return std::unexpected(definition.error());
    const auto relative = relative_to_data_dir(definition->path, data_dir);
    if (!relative) return fail("Yükleyici tanımı veri klasörünün dışında");
    // A POSIX file name may hold arbitrary bytes, so one that is not valid UTF-8 is refused before
    // it can enter the list.
    if (!is_valid_utf8(*relative)) return fail("Geçersiz indirme yolu");
    // The definition is listed with the digest it has on disk now, so a later change to it no
    // longer matches the receipt.
    auto digest = file_digest(definition->path, DigestAlgorithm::Sha1);
    if (!digest) return std::unexpected(digest.error());
    if (auto added = files.add(*relative, *digest); !added) return std::unexpected(added.error());
    auto merging = loaders.merge_loader_profile(combination.loader, vanilla, definition->document, mc, loader_version);
    if (!merging) return std::unexpected(merging.error());
    merged = std::move(*merging);
    document = &*merged;
  }

  // From here on the merged document is read when there is a loader, so the libraries include what
  // the merge brought in. The jar's path still uses the game version, which places it beside the
  // vanilla document.
  const nlohmann::json* client_entry = member_at(*document, {"downloads", "client"});
  auto client_sha1 = required_string(client_entry, "sha1");
  if (!client_sha1) return std::unexpected(client_sha1.error());
  if (auto added = files.add("minecraft/versions/" + mc + "/" + mc + ".jar", *client_sha1); !added) {
    return std::unexpected(added.error());
  }
  if (auto added = add_libraries(files, *document, data_dir); !added) return std::unexpected(added.error());
  if (auto added = add_assets(files, *document, data_dir, asset_index); !added) return std::unexpected(added.error());
  return files.take_sorted();
}

// The receipt, written only when the file does not hold its bytes already.
Status write_receipt(const std::filesystem::path& data_dir, const Combination& combination,
                     const ManifestVersion& manifest_entry, std::vector<ReceiptFile> files) {
  auto receipt_path = installation_path(combination, data_dir);
  if (!receipt_path) return std::unexpected(receipt_path.error());
  // Lower-casing the manifest's digest keeps the text the same when only the case differs, so the
  // file is not rewritten for that.
  const std::string text =
      serialize_install_receipt(InstallReceipt{combination, ascii_lower(manifest_entry.sha1), std::move(files)});
  return write_atomic_when_changed(*receipt_path, text);
}

// stat follows links, so a link to a regular file counts and a dangling one does not. A failure of
// stat for whatever reason also gives false.
bool is_regular(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

Status checked_loader_version(const Combination& combination) {
  if (auto checked = check_loader_id(combination.mc); !checked) return checked;
  return loader_version_of(combination.loader, combination.loader_version);
}

Result<std::filesystem::path> installation_path(const Combination& combination, const std::filesystem::path& data_dir) {
  if (auto checked = checked_loader_version(combination); !checked) return std::unexpected(checked.error());
  return install_receipt_path(data_dir, combination);
}

// Profiles that agree in game version, loader and loader version give equal combinations and
// therefore share one receipt.
Combination profile_combination(const Profile& profile) {
  return Combination{profile.version, profile.loader, profile.loader_version};
}

Profile new_quick_entry(const Combination& combination) {
  Profile profile;
  // A fresh random id keeps two entries for the same combination apart.
  profile.id = Uuid::random_v4();
  profile.name = "Minecraft " + combination.mc + " · " + std::string(loader_name(combination.loader));
  profile.kind = ProfileKind::Quick;
  profile.version = combination.mc;
  profile.loader = combination.loader;
  profile.loader_version = combination.loader_version;
  return profile;
}

Result<std::vector<ReceiptFile>> verify_version_files(const std::filesystem::path& data_dir,
                                                      const Combination& combination,
                                                      const ManifestVersion& manifest_entry,
                                                      const LoaderProfiles& loaders) {
  auto files = start_list(data_dir, combination, manifest_entry);
  if (!files) return std::unexpected(files.error());
  const std::string& mc = combination.mc;
  auto document_file = safe_join(data_dir, "minecraft/versions/" + mc + "/" + mc + ".json");
  if (!document_file) return std::unexpected(document_file.error());
  auto text = read_file(*document_file);
  if (!text) return std::unexpected(text.error());
  // The bytes are hashed before they are parsed, so finish_list works only from a document that
  // matches the manifest entry.
  if (hex_digest(DigestAlgorithm::Sha1, *text) != ascii_lower(manifest_entry.sha1)) {
    return fail("Sürüm JSON bütünlüğü bozuk.");
  }
  auto document = json::parse_value(*text);
  if (!document) return std::unexpected(document.error());
  // The null index makes add_assets read it from the data folder.
  return finish_list(std::move(*files), data_dir, combination, *document, nullptr, loaders);
}

Status verify_installation_files(const std::filesystem::path& data_dir, const std::vector<ReceiptFile>& files,
                                 const std::atomic<bool>* cancel, const RememberingVerifiedFiles* checked) {
  VerifiedStoreRegistry& store = verified_stores();
  // The named handle lives until the function returns; as an unnamed temporary it would be gone
  // before the loop starts.
  const auto handle = store.open(verified_store_file(data_dir), data_dir);
  for (const ReceiptFile& file : files) {
    // The flag is looked at between files only, so a digest already being computed is finished
    // first. A null pointer means that the check cannot be cancelled.
    if (cancel != nullptr && cancel->load()) return std::unexpected(cancelled_error());
    auto path = safe_join(data_dir, file.path);
    if (!path) return std::unexpected(path.error());
    // The cheaper answers come first: what this launch has already checked, then the store, and
    // only then a full read of the file.
    if (checked != nullptr && checked->checked(*path, file.sha1)) continue;
    if (store.is_verified(*path, file.sha1)) continue;
    auto digest = file_digest(*path, DigestAlgorithm::Sha1);
    if (!digest) return std::unexpected(digest.error());
    if (*digest != ascii_lower(file.sha1)) return fail(fmt::format("Bütünlük kontrolü başarısız: {}", file.path));
    // Recorded only after the digest matched, so that a later check can skip reading the file.
    store.record_verified(*path, file.sha1);
  }
  return {};
}

Status record_installation(const std::filesystem::path& data_dir, const Profile& profile,
                           const ManifestVersion& manifest_entry, const std::atomic<bool>* cancel,
                           const LoaderProfiles& loaders) {
  const Combination combination = profile_combination(profile);
  auto files = verify_version_files(data_dir, combination, manifest_entry, loaders);
  if (!files) return std::unexpected(files.error());
  // A mismatch or a cancel returns here, before the receipt is touched, so an earlier receipt
  // stays as it was. The list is only lent to this call and moved into the receipt afterwards.
  if (auto verified = verify_installation_files(data_dir, *files, cancel); !verified) return verified;
  return write_receipt(data_dir, combination, manifest_entry, std::move(*files));
}

Status record_launch_installation(const std::filesystem::path& data_dir, const Profile& profile,
                                  const ManifestVersion& manifest_entry, const std::atomic<bool>* cancel,
                                  const LoaderProfiles& loaders, const LaunchDocuments& launch) {
  const Combination combination = profile_combination(profile);
  auto started = start_list(data_dir, combination, manifest_entry);
  if (!started) return std::unexpected(started.error());
  // The vanilla document is not hashed again here, so the caller must have checked launch.version
  // against this same manifest entry.
  auto files = finish_list(std::move(*started), data_dir, combination, launch.version, &launch.asset_index, loaders);
  if (!files) return std::unexpected(files.error());
  if (auto verified = verify_installation_files(data_dir, *files, cancel, &launch.checked); !verified) return verified;
  return write_receipt(data_dir, combination, manifest_entry, std::move(*files));
}

Status remove_version_files(const std::filesystem::path& data_dir, const Combination& combination,
                            const LoaderProfiles& loaders) {
  // The ids become parts of paths that are about to be deleted, so they are checked before any
  // path is built.
  if (auto checked = checked_loader_version(combination); !checked) return checked;
  std::vector<std::filesystem::path> paths;
  auto receipt = installation_path(combination, data_dir);
  if (!receipt) return std::unexpected(receipt.error());
  // The receipt stands first and so is deleted first: if a later removal fails, no receipt is left
  // that lists files already gone.
  paths.push_back(std::move(*receipt));
  if (combination.loader != Loader::Vanilla) {
    // A definition that cannot be obtained is not an error, so the receipt can still be removed.
    // The vanilla jar and document stay, because other combinations of this game version list them
    // too.
    if (auto definition = loaders.loader_definition(data_dir, combination.loader, combination.mc,
                                                    combination.loader_version.value_or(""))) {
      paths.push_back(definition->path);
    }
  } else {
    const std::filesystem::path versions = data_dir / "minecraft" / "versions";
    for (const char* extension : {".jar", ".json"}) {
      // For 1.20.1 these are 1.20.1/1.20.1.jar and 1.20.1/1.20.1.json below versions; the folder
      // itself is left in place.
      auto path = safe_join(versions, combination.mc + "/" + combination.mc + extension);
      if (!path) return std::unexpected(path.error());
      paths.push_back(std::move(*path));
    }
  }
  for (const std::filesystem::path& path : paths) {
    // Files that are already gone are skipped, so a removal that stopped halfway can be repeated.
    if (!is_regular(path)) continue;
    std::error_code error;
    // remove also returns false without an error when the file vanished after the check above, and
    // that counts as done. For a link it deletes the link, not its target.
    if (!std::filesystem::remove(path, error) && error) return std::unexpected(file_error(error, path));
  }
  return {};
}

}  // namespace zenvar
