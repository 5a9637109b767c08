#include "game/game_files.h"

#include "foundation/downloads.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "game/assets.h"
#include "game/library_rules.h"
#include "game/version_document.h"
#include "records/json/document.h"
#include <fmt/format.h>

namespace zenvar {
namespace {

Result<std::filesystem::path> fetch_client_jar(const VersionFolders& folders, const ManifestVersion& version,
                                               const nlohmann::json& document, HttpClient& client,
                                               const std::atomic<bool>& cancel) {
  const nlohmann::json* downloads_client = member_at(document, {"downloads", "client"});
  auto url = required_text(downloads_client, "url");
  if (!url) return std::unexpected(url.error());
  auto sha1 = required_text(downloads_client, "sha1");
  if (!sha1) return std::unexpected(sha1.error());
  auto address = Url::parse(*url);
  if (!address) return std::unexpected(address.error());
  const std::filesystem::path jar = folders.version_dir / (version.id + ".jar");
  if (auto fetched = download_verified(client, *address, jar, ascii_lower(*sha1), DigestAlgorithm::Sha1, &cancel,
                                       &verified_stores());
      !fetched) {
    return std::unexpected(fetched.error());
  }
  return jar;
}

}  // namespace

Result<VersionFolders> version_folders(const std::filesystem::path& data_dir, const ManifestVersion& version) {
  const std::filesystem::path game_dir = data_dir / "minecraft";
  auto version_dir = safe_join(game_dir / "versions", version.id);
  if (!version_dir) return std::unexpected(version_dir.error());
  return VersionFolders{game_dir, *version_dir, game_dir / "libraries", *version_dir / "natives"};
}

Result<nlohmann::json> fetch_version_document(HttpClient& client, const VersionFolders& folders,
                                              const ManifestVersion& version, const std::atomic<bool>* cancel) {
  auto address = Url::parse(version.url);
  if (!address) return std::unexpected(address.error());
  const std::filesystem::path file = folders.version_dir / (version.id + ".json");
  if (auto fetched = download_verified(client, *address, file, ascii_lower(version.sha1), DigestAlgorithm::Sha1,
                                       cancel, &verified_stores());
      !fetched) {
    return std::unexpected(fetched.error());
  }
  auto text = read_file(file);
  if (!text) return std::unexpected(text.error());
  return json::parse_value(*text);
}

std::uint32_t java_major_of(const nlohmann::json& document) {
  const nlohmann::json* major = member_at(document, {"javaVersion", "majorVersion"});
  if (major != nullptr && major->is_number_unsigned() && major->get<std::uint64_t>() <= UINT32_MAX) {
    return major->get<std::uint32_t>();
  }
  return 8;
}

Result<FetchedGameFiles> fetch_game_files(const VersionFolders& folders, const ManifestVersion& version,
                                          const nlohmann::json& document, const GameFileClients& clients,
                                          const std::atomic<bool>& cancel, const StatusReport& report,
                                          std::optional<VerifiedStoreRegistry::Handle>& store_hold) {
  report(fmt::format("Minecraft {} indiriliyor ve doğrulanıyor…", version.id));
  auto client_jar = fetch_client_jar(folders, version, document, clients.game_files, cancel);
  if (!client_jar) return std::unexpected(client_jar.error());
  if (auto created = create_folders(folders.natives_dir); !created) return std::unexpected(created.error());

  const nlohmann::json* found = member(document, "libraries");
  if (found == nullptr || !found->is_array()) return fail("Kütüphane listesi eksik");
  const nlohmann::json& libraries = *found;
  FetchedGameFiles fetched;
  const std::size_t count = libraries.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (auto checked = check_cancel(cancel); !checked) return std::unexpected(checked.error());
    const nlohmann::json& library = libraries[i];
    if (!rules_allow(member(library, "rules"))) continue;
    auto entry = install_library(library, clients.game_files, clients.loader, clients.fabric, folders.libraries_dir,
                                 folders.natives_dir, &cancel, &verified_stores());
    if (!entry) return std::unexpected(entry.error());
    if (*entry) fetched.class_path.push_back(std::move(**entry));
    report(fmt::format("Kütüphaneler: {} / {}", i + 1, count));
  }
  fetched.class_path.push_back(*client_jar);

  auto assets = download_assets(AssetPhaseInput{document, folders.game_dir, clients.game_files, cancel, report,
                                                &verified_stores(), store_hold});
  if (!assets) return std::unexpected(assets.error());
  store_hold.reset();
  fetched.assets_dir = std::move(assets->assets_dir);
  fetched.asset_index = std::move(assets->index_id);
  return fetched;
}

}  // namespace zenvar
