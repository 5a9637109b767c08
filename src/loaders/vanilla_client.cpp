/*
 * Turns the "downloads.client" entry of a version document into a verified jar on disk. The path,
 * address and digest are worked out first, and each failure returns at once, so download_verified
 * runs only with a complete request. The caller gets the path only after that call has succeeded.
 */
#include "loaders/vanilla_client.h"

#include "foundation/clients.h"
#include "foundation/downloads.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "game/verified_store.h"
#include "game/version_document.h"

namespace zenvar {

Result<std::filesystem::path> ensure_vanilla_client_jar(const std::filesystem::path& game_dir,
                                                        std::string_view minecraft, const nlohmann::json& vanilla,
                                                        const std::atomic<bool>& cancel) {
  // The version id becomes both a folder and a file name: "1.20.1" gives
  // versions/1.20.1/1.20.1.jar. An id that safe_join refuses returns here, before it is used in
  // the file name.
  auto folder = safe_join(game_dir / "versions", minecraft);
  if (!folder) return std::unexpected(folder.error());
  const std::filesystem::path jar = *folder / (std::string(minecraft) + ".jar");
  const nlohmann::json* client = member_at(vanilla, {"downloads", "client"});
  const std::string* url = text_member(client, "url");
  if (url == nullptr) return fail("İstemci adresi eksik");
  const std::string* sha1 = text_member(client, "sha1");
  if (sha1 == nullptr) return fail("İstemci özeti eksik");
  auto address = Url::parse(*url);
  if (!address) return std::unexpected(address.error());
  auto downloads = download_http_client();
  if (!downloads) return std::unexpected(downloads.error());
  // Digests are compared in lower case; a version document may give them in either.
  const SizeBound size{.kind = FileKind::Archive, .size = size_member(client)};
  // The cancel flag is handed on, so a cancelled download comes back as an error like any other.
  if (auto fetched = download_verified(*downloads, *address, jar, ascii_lower(*sha1), DigestAlgorithm::Sha1, size,
                                       &cancel, &verified_stores());
      !fetched) {
    return std::unexpected(fetched.error());
  }
  return jar;
}

}  // namespace zenvar
