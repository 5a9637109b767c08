/*
 * Installs Forge or NeoForge from the loader's own installer jar and returns the version document
 * found inside it. run_forge_installer drives the steps in a fixed order: digest, jar, the two
 * JSON documents and their checks, libraries, vanilla client jar, data values, processors. Later
 * steps use the files that earlier ones put in place, so the order must stay. The ForgeInstall
 * passed to the helpers carries the folders, the HTTP client, the progress callback and the cancel
 * flag. The first error stops the run, and libraries placed up to then are not removed.
 */
#include "loaders/forge_installer.h"

#include <fmt/format.h>

#include "foundation/cancel.h"
#include "foundation/digest.h"
#include "foundation/downloads.h"
#include "foundation/files.h"
#include "foundation/service_hosts.h"
#include "foundation/text.h"
#include "game/verified_store.h"
#include "game/version_document.h"
#include "game/version_ids.h"
#include "loaders/forge_processors.h"
#include "loaders/forge_versions.h"
#include "loaders/installer_archive.h"
#include "loaders/loader_names.h"
#include "loaders/vanilla_client.h"
#include "records/json/document.h"

namespace zenvar {
namespace {

// A SHA-1 in hex takes 40 characters, so 512 bytes leave room for a file name after it.
constexpr std::size_t kDigestBodyCap = 512;
// This limit and the next two are passed with each read or extraction from the archive: 4 MiB for
// a JSON document, 256 MiB for a carried library and 512 MiB for a data file.
constexpr std::uint64_t kInstallerDocumentCap = 4 * 1024 * 1024;
constexpr std::uint64_t kCarriedLibraryCap = 256ULL * 1024 * 1024;
constexpr std::uint64_t kDataFileCap = 512ULL * 1024 * 1024;
constexpr std::string_view kMavenPrefix = "maven/";

std::string installer_address(const ForgeInstall& install) {
  const std::string& mc = install.minecraft;
  const std::string& version = install.loader_version;
  // A NeoForge version stands alone in the address, while Forge joins the Minecraft version to its
  // own: "1.20.1" and "47.2.0" give "forge-1.20.1-47.2.0-installer.jar". Any loader value other
  // than NeoForge takes the Forge form.
  if (install.loader == Loader::NeoForge) {
    return fmt::format("https://{}/releases/net/neoforged/neoforge/{}/neoforge-{}-installer.jar",
                       hosts::kNeoForgeMaven, version, version);
  }
  return fmt::format("https://{}/net/minecraftforge/forge/{}-{}/forge-{}-{}-installer.jar", hosts::kForgeMaven, mc,
                     version, mc, version);
}

// The first word of a ".sha1" companion, lower case; not checked here.
Result<std::string> companion_digest(HttpClient& client, const std::string& address) {
  auto body = fetch_loader_text(client, address + ".sha1", kDigestBodyCap);
  if (!body) return std::unexpected(body.error());
  return ascii_lower(first_word(*body));
}

// Callers test the digest with is_sha1_hex before they come here. The installer jar passes null
// for `verified`, while listed libraries pass the shared verified_stores().
Status download_sha1(HttpClient& client, std::string_view address, const std::filesystem::path& target,
                     std::string_view sha1, SizeBound size, const ForgeInstall& install, VerifiedFiles* verified) {
  auto url = Url::parse(address);
  if (!url) return std::unexpected(url.error());
  return download_verified(client, *url, target, sha1, DigestAlgorithm::Sha1, size, &install.cancel, verified,
                           install.report);
}

Result<nlohmann::json> installer_document(const InstallerArchive& archive, std::string_view name) {
  auto bytes = archive.read(name, kInstallerDocumentCap);
  if (!bytes) return std::unexpected(bytes.error());
  return json::parse_value(*bytes);
}

// The libraries the installer carries under "maven/": every name checked before anything is
// written, then each put in place unless the same bytes are there already (a damaged or
// half-copied library is replaced, never trusted).
Status place_carried_libraries(const InstallerArchive& archive, const ForgeInstall& install) {
  std::vector<std::pair<std::string, std::filesystem::path>> carried;
  for (std::uint64_t index = 0; index < archive.entry_count(); ++index) {
    std::string name = archive.entry_name(index);
    // Skips entries outside "maven/", the bare prefix itself and folder entries, which end in a
    // slash of either kind.
    if (!name.starts_with(kMavenPrefix) || name.size() == kMavenPrefix.size() || name.ends_with('/') ||
        name.ends_with('\\')) {
      continue;
    }
    // "maven/net/a/a.jar" becomes "net/a/a.jar" under the libraries folder. The target is worked
    // out before the name is moved into the list, since the view points into that name.
    auto target = safe_join(install.libraries_dir, std::string_view(name).substr(kMavenPrefix.size()));
    if (!target) return std::unexpected(target.error());
    carried.emplace_back(std::move(name), std::move(*target));
  }
  for (const auto& [name, target] : carried) {
    if (install.cancel.load()) return std::unexpected(cancelled_error());
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // present. With the error code it does not throw, and a status that cannot be read counts as
    // absent, which leads to extraction.
    if (std::filesystem::exists(std::filesystem::symlink_status(target, error))) {
      auto carried_digest = archive.digest(name, kCarriedLibraryCap, DigestAlgorithm::Sha1);
      if (!carried_digest) return std::unexpected(carried_digest.error());
      if (file_digest(target, DigestAlgorithm::Sha1) == *carried_digest) continue;
    }
    if (auto extracted = archive.extract(name, target, kCarriedLibraryCap); !extracted) return extracted;
  }
  return {};
}

// One library of the install profile or of version.json.
Status fetch_listed_library(const nlohmann::json& library, const ForgeInstall& install) {
  const nlohmann::json* artifact = member_at(library, {"downloads", "artifact"});
  const std::string* url = text_member(artifact, "url");
  // A library without an address is no error: there is nothing to download, and the installer may
  // carry it, in which case place_carried_libraries has already put it in place.
  if (url == nullptr || url->empty()) return {};
  if (!is_loader_host(*url)) {
    return fail(fmt::format("Kütüphane adresi izin verilen alan adlarının dışında: {}", *url));
  }
  const std::string* path = text_member(artifact, "path");
  if (path == nullptr) return fail("Kütüphane yolu eksik");
  auto target = safe_join(install.libraries_dir, *path);
  if (!target) return std::unexpected(target.error());
  std::string digest;
  // A listed digest counts only if it has the form of a SHA-1; a missing or malformed one is
  // replaced by the companion file's, which costs one more request.
  if (const std::string* given = text_member(artifact, "sha1"); given != nullptr && is_sha1_hex(*given)) {
    digest = ascii_lower(*given);
  } else {
    auto fetched = companion_digest(install.client, *url);
    if (!fetched) return std::unexpected(fetched.error());
    digest = std::move(*fetched);
  }
  // companion_digest returns its word unchecked, so this test is what stops a library with no
  // usable digest from being downloaded.
  if (!is_sha1_hex(digest)) return fail(fmt::format("Kütüphane özeti eksik: {}", *url));
  return download_sha1(install.client, *url, *target, digest,
                       SizeBound{.kind = FileKind::Archive, .size = size_member(artifact)}, install,
                       &verified_stores());
}

Status fetch_listed_libraries(const nlohmann::json& install_profile, const nlohmann::json& version,
                              const ForgeInstall& install) {
  // Collecting first gives the total for the progress text: 10 libraries in the install profile
  // and 40 in version.json count from "1 / 50" to "50 / 50". The pointers refer into the two
  // documents, which must stay unchanged during the loop. A library listed in both is handled and
  // counted twice.
  std::vector<const nlohmann::json*> libraries;
  for (const nlohmann::json* document : {&install_profile, &version}) {
    const nlohmann::json* listed = member(*document, "libraries");
    if (listed == nullptr || !listed->is_array()) continue;
    for (const nlohmann::json& library : *listed) libraries.push_back(&library);
  }
  const std::string_view name = loader_display_name(install.loader);
  for (std::size_t i = 0; i < libraries.size(); ++i) {
    if (install.cancel.load()) return std::unexpected(cancelled_error());
    if (auto fetched = fetch_listed_library(*libraries[i], install); !fetched) return fetched;
    install.report(fmt::format("{} kütüphaneleri: {} / {}", name, i + 1, libraries.size()));
  }
  return {};
}

// A data value of the install profile: 'literal', /entry (extracted into the staging folder),
// [coordinate] (a library path) or the text itself.
Result<std::string> resolve_data_value(const std::string& value, const InstallerArchive& archive,
                                       const ForgeInstall& install) {
  if (value.empty()) return value;
  if (value.front() == '\'') {
    // The size test keeps a lone quote from serving as both opening and closing mark, where size
    // minus two would wrap around. "'abc'" has five characters and yields the three from index 1,
    // and "''" yields an empty text.
    if (value.size() > 1 && value.back() == '\'') return value.substr(1, value.size() - 2);
    return value;
  }
  if (value.front() == '/') {
    // Archive entries are named without the leading slash: "/data/client.lzma" reads the entry
    // "data/client.lzma" and writes it to "data/data/client.lzma" in the staging folder. The
    // returned path is valid only as long as that folder exists.
    const std::string entry = value.substr(1);
    auto target = safe_join(install.staging_dir / "data", entry);
    if (!target) return std::unexpected(target.error());
    if (auto extracted = archive.extract(entry, *target, kDataFileCap); !extracted) {
      return std::unexpected(extracted.error());
    }
    return target->string();
  }
  // "[a.b:c:1]" passes "a.b:c:1" on as the coordinate. Only the path is computed, the file need
  // not exist yet, as a processor may be the one to write it. A bracket left open falls through
  // and is returned as plain text.
  if (value.front() == '[' && value.size() > 1 && value.back() == ']') {
    auto relative = maven_coordinate_path(std::string_view(value).substr(1, value.size() - 2));
    if (!relative) return std::unexpected(relative.error());
    auto path = safe_join(install.libraries_dir, *relative);
    if (!path) return std::unexpected(path.error());
    return path->string();
  }
  return value;
}

Result<ProcessorData> processor_data(const nlohmann::json& install_profile, const InstallerArchive& archive,
                                     const std::filesystem::path& client_jar, const std::filesystem::path& installer,
                                     const ForgeInstall& install) {
  // These built-in values go in first, so an entry of the install profile with the same key
  // replaces them.
  ProcessorData data{{"SIDE", "client"},
                     {"MINECRAFT_JAR", client_jar.string()},
                     {"MINECRAFT_VERSION", install.minecraft},
                     {"ROOT", install.game_dir.string()},
                     {"INSTALLER", installer.string()},
                     {"LIBRARY_DIR", install.libraries_dir.string()}};
  const nlohmann::json* entries = member(install_profile, "data");
  if (entries == nullptr || !entries->is_object()) return data;
  for (const auto& [key, value] : entries->items()) {
    // Only the client side of an entry is used; one without a client text is skipped without an
    // error.
    const std::string* client = text_member(value, "client");
    if (client == nullptr) continue;
    auto resolved = resolve_data_value(*client, archive, install);
    if (!resolved) return std::unexpected(resolved.error());
    data[key] = std::move(*resolved);
  }
  return data;
}

}  // namespace

Result<std::filesystem::path> forge_version_json_path(const std::filesystem::path& data_dir, Loader loader,
                                                      std::string_view minecraft, std::string_view loader_version) {
  const std::string_view word = loader_folder_word(loader);
  // Both versions are checked one by one before they become part of the file name, so a bad one
  // gives an error and no path.
  if (auto checked = check_loader_id(minecraft); !checked) return std::unexpected(checked.error());
  if (auto checked = check_loader_id(loader_version); !checked) return std::unexpected(checked.error());
  return safe_join(data_dir / "minecraft" / std::string(word),
                   fmt::format("{}-{}-{}.json", word, minecraft, loader_version));
}

Result<nlohmann::json> run_forge_installer(const ForgeInstall& install) {
  const std::string_view name = loader_display_name(install.loader);
  install.report(fmt::format("{} {} kurulum programı indiriliyor…", name, install.loader_version));
  const std::string address = installer_address(install);
  // The digest is fetched before the jar, so a missing or malformed one ends the run before
  // anything is downloaded to the staging folder.
  auto digest = companion_digest(install.client, address);
  if (!digest) return std::unexpected(digest.error());
  if (!is_sha1_hex(*digest)) return fail("Kurulum programı özeti alınamadı.");
  const std::filesystem::path installer = install.staging_dir / "installer.jar";
  // The maven gives no size for the installer: the cap of archives bounds it.
  if (auto fetched = download_sha1(install.client, address, installer, *digest, SizeBound{.kind = FileKind::Archive},
                                   install, nullptr);
      !fetched) {
    return std::unexpected(fetched.error());
  }

  auto archive = InstallerArchive::open(installer);
  if (!archive) return std::unexpected(archive.error());
  auto install_profile = installer_document(*archive, "install_profile.json");
  if (!install_profile) return std::unexpected(install_profile.error());
  auto version = installer_document(*archive, "version.json");
  if (!version) return std::unexpected(version.error());
  const std::string* profile_minecraft = text_member(*install_profile, "minecraft");
  const std::string* inherits = text_member(*version, "inheritsFrom");
  // The install profile and version.json must each name the requested Minecraft version, and a
  // missing field is refused too. This comes before the libraries folder is touched, so an
  // installer for another version leaves nothing there.
  if (profile_minecraft == nullptr || *profile_minecraft != install.minecraft || inherits == nullptr ||
      *inherits != install.minecraft) {
    return fail("Kurulum programı farklı bir Minecraft sürümü için.");
  }
  const nlohmann::json* processors = member(*install_profile, "processors");
  // An empty array passes; only a missing list or one of another type marks the old format.
  if (processors == nullptr || !processors->is_array()) {
    return fail(fmt::format("Bu {} sürümü desteklenmiyor (eski kurulum biçimi).", name));
  }

  if (auto placed = place_carried_libraries(*archive, install); !placed) return std::unexpected(placed.error());
  install.report(fmt::format("{} kütüphaneleri indiriliyor…", name));
  if (auto fetched = fetch_listed_libraries(*install_profile, *version, install); !fetched) {
    return std::unexpected(fetched.error());
  }
  auto client_jar = ensure_vanilla_client_jar(install.game_dir, install.minecraft, install.vanilla, install.cancel);
  if (!client_jar) return std::unexpected(client_jar.error());
  // This extracts data files into the staging folder and hands out their paths as text, so that
  // folder has to stay until the processors have finished.
  auto data = processor_data(*install_profile, *archive, *client_jar, installer, install);
  if (!data) return std::unexpected(data.error());
  if (auto ran = run_forge_processors(ProcessorRun{*install_profile, *data, install.libraries_dir, install.staging_dir,
                                                   install.java, install.loader, install.report, install.cancel});
      !ran) {
    return std::unexpected(ran.error());
  }
  // The document is returned only after every processor step succeeded. Without the explicit move
  // it would be copied, because it sits inside the Result.
  return std::move(*version);
}

}  // namespace zenvar
