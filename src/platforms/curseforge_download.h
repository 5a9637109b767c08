#pragma once

// Every file that comes from CurseForge: fetched only from its two file servers (redirects only
// among them), grown in "<target>.part" with its size bounded, and moved into place only after its
// size and SHA-1 have matched.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

#include "foundation/error.h"
#include "foundation/http_client.h"
#include "foundation/url.h"
#include "foundation/uuid.h"
#include "records/mods_progress.h"
#include "platforms/verified_part_file.h"
#include "records/services/modrinth.h"

namespace zenvar {

// An HTTPS address without user name, password or port other than 443, on exactly one of the two
// file servers (no subdomain, no IP address); false for text that does not parse.
bool is_curseforge_host(std::string_view address);

// Follows a redirect while at most four addresses precede the target and the target passes
// is_curseforge_host, else refuses with "CurseForge yönlendirmesi reddedildi".
Status curseforge_redirect_policy(const Url& next, std::span<const Url> visited);

// Where a download reports after every piece, for an install of several files.
struct CurseForgeProgress {
  std::function<void(const ModsProgress&)> report;
  Uuid profile_id;
  std::uint64_t completed_before = 0;  // the bytes of the install's files finished before this one
  std::uint64_t total = 0;             // the whole install's size
};

// Downloads the record (built from a CurseForge file: its address, name, size and SHA-1) to the
// target. Fails before any request with "İndirme adresi onaylı CurseForge CDN'inde değil." for
// another address and with "Dosya sağlama toplamı doğrulanamadı." for a record without SHA-1;
// with the client's error for a transport failure, a refused redirect or a status from 400 to
// 599; with the system's error when the partial file exists already (it is left as it was); with
// "İşlem iptal edildi."; or with "Dosya beklenen boyutu aşıyor.", "Dosya eksik indirildi." or
// "Dosya sağlama toplamı doğrulanamadı." for an answer that is not the file. Each refusal of the
// launcher's own is the cause of "<file name> indirilemedi (<address>)" (download_failure; only
// the file name when the address does not parse). On failure the target is untouched and the
// partial file removed (kept only after a failed final rename). `publish` says how the verified
// file takes the target's name (verified_part_file.h): a pack published into a player's folder
// never replaces a file that appeared there meanwhile.
Status download_curseforge_file(const ModrinthFile& record, const std::filesystem::path& target,
                                const std::atomic<bool>& cancel, const CurseForgeProgress* progress = nullptr,
                                PartFilePublish publish = PartFilePublish::Replace);

}  // namespace zenvar
