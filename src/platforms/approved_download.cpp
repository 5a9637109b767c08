/*
 * Turns an approved file record into download rules and runs the download under them. The record
 * check and the address parse come first, so a record that fails either returns its error before
 * the client is used.
 */
#include "platforms/approved_download.h"

#include <algorithm>

#include "platforms/modrinth_file_check.h"
#include "platforms/verified_part_file.h"

namespace zenvar {

PartFileRules approved_mod_file_rules(const ModrinthFile& file) {
  return PartFileRules{.expected_size = file.size,
                       .max_size = std::min(file.size, kMaxModFileBytes),
                       .digests = file.hashes,
                       .too_large = "Mod boyutu beklenen değeri aşıyor.",
                       .too_short = "Mod dosyası eksik indirildi.",
                       .digest_mismatch = "Mod sağlama toplamı doğrulanamadı."};
}

Status download_approved_mod(HttpClient& client, const ModrinthFile& file, const std::filesystem::path& destination,
                             const std::atomic<bool>& cancel, std::span<const std::string_view> endings,
                             PartFilePublish publish) {
  if (auto checked = check_modrinth_file(file, endings); !checked) return checked;
  auto url = Url::parse(file.url);
  if (!url) return std::unexpected(url.error());
  return download_to_verified_file(client, *url, destination, approved_mod_file_rules(file), cancel, {}, publish);
}

}  // namespace zenvar
