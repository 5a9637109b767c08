#pragma once

// The download of one approved Modrinth file: the record is checked again, and the file grows in
// a partial file beside its destination with its size bounded and its SHA-1 and SHA-512 computed
// as it streams, taking its destination's name only when its length and every digest of the
// record match.

#include <atomic>
#include <filesystem>
#include <span>
#include <string_view>

#include "foundation/error.h"
#include "foundation/http_client.h"
#include "platforms/verified_part_file.h"
#include "records/services/modrinth.h"

namespace zenvar {

// What the body of an approved mod file must turn out to be: the record's size and digests, never
// more than 128 MiB.
PartFileRules approved_mod_file_rules(const ModrinthFile& file);

// `client` is the Modrinth client restricted to the CDN (modrinth_client(true)); the destination's
// folder must exist. Fails with the texts of check_modrinth_file, the client's error for a
// transport failure, a refused redirect or a status from 400 to 599, "Mod boyutu beklenen değeri
// aşıyor." (more than the record's size), "Mod dosyası eksik indirildi." (less) or "Mod sağlama
// toplamı doğrulanamadı." (a digest differs) as the cause of "<file> indirilemedi (<address>)",
// "İşlem iptal edildi." or the system's error text. `publish` says how the file takes its
// destination's name (download_to_verified_file).
Status download_approved_mod(HttpClient& client, const ModrinthFile& file, const std::filesystem::path& destination,
                             const std::atomic<bool>& cancel, std::span<const std::string_view> endings,
                             PartFilePublish publish = PartFilePublish::Replace);

}  // namespace zenvar
