/*
 * Checks a record's address and SHA-1 before any request, then hands the transfer to
 * download_to_verified_file together with the size and digest rules and a progress callback. One
 * test of scheme, credentials, port and host serves the first address, the redirect targets and
 * the public host check, so a redirect cannot lead where a first address could not.
 */
#include "platforms/curseforge_download.h"

#include <array>

#include <fmt/format.h>

#include "foundation/downloads.h"
#include "platforms/verified_part_file.h"

namespace zenvar {
namespace {

constexpr std::array<std::string_view, 2> kFileHosts{"edge.forgecdn.net", "mediafilez.forgecdn.net"};
// With the first address counted, the fourth redirect has four addresses before it and passes; the
// fifth has five and is refused.
constexpr std::size_t kMaxAddressesBeforeRedirect = 4;
constexpr std::string_view kDigestMismatch = "Dosya sağlama toplamı doğrulanamadı.";
constexpr std::string_view kNotOnTheCdn = "İndirme adresi onaylı CurseForge CDN'inde değil.";

bool is_file_server(const Url& url) {
  return url.scheme() == "https" && !url.has_credentials() && !url.port() &&
         std::ranges::find(kFileHosts, url.host()) != kFileHosts.end();
}

// Unlike the API client, this one sets no total timeout: connecting gets 20 seconds and a running
// transfer is bounded by the stall rule, so a large file on a slow line may take its time.
Result<HttpClient> file_client() {
  HttpClientConfig config;
  config.connect_timeout = std::chrono::seconds(20);
  config.stall = transfer_stall();
  config.redirect_policy = curseforge_redirect_policy;
  return HttpClient::create(std::move(config));
}

}  // namespace

bool is_curseforge_host(std::string_view address) {
  const auto url = Url::parse(address);
  return url && is_file_server(*url);
}

Status curseforge_redirect_policy(const Url& next, std::span<const Url> visited) {
  if (visited.size() > kMaxAddressesBeforeRedirect || !is_file_server(next)) {
    return fail("CurseForge yönlendirmesi reddedildi");
  }
  return {};
}

Status download_curseforge_file(const ModrinthFile& record, const std::filesystem::path& target,
                                const std::atomic<bool>& cancel, const CurseForgeProgress* progress,
                                PartFilePublish publish) {
  const auto url = Url::parse(record.url);
  // An address that does not parse is not shown: nothing says what it holds.
  if (!url) return fail(fmt::format("{} indirilemedi", record.filename), Error(std::string(kNotOnTheCdn)));
  // Taken before the host check because a refused address may hold a user name and password, and
  // the refusal prints it.
  const std::string address = url->without_secrets();
  if (!is_file_server(*url)) {
    return std::unexpected(download_failure(record.filename, address, Error(std::string(kNotOnTheCdn))));
  }
  // A file that cannot be verified is not fetched at all.
  if (!record.hashes.sha1) {
    return std::unexpected(download_failure(record.filename, address, Error(std::string(kDigestMismatch))));
  }
  auto client = file_client();
  if (!client) return std::unexpected(client.error());
  // Expected and largest size are the same number. For a record of 1,000 bytes, an answer that
  // grows to 1,001 is too large and one that ends at 999 is too short.
  const PartFileRules rules{.expected_size = record.size,
                            .max_size = record.size,
                            .digests = {.sha1 = record.hashes.sha1},
                            .too_large = "Dosya beklenen boyutu aşıyor.",
                            .too_short = "Dosya eksik indirildi.",
                            .digest_mismatch = std::string(kDigestMismatch)};
  // Stays empty when nobody listens. The lambda holds references to this call's arguments, so it
  // must not be kept after the download returns.
  std::function<void(std::uint64_t)> on_piece;
  if (progress != nullptr && progress->report) {
    on_piece = [&](std::uint64_t received) {
      progress->report(ModsProgress{.profile_id = progress->profile_id,
                                    .filename = record.filename,
                                    .file_bytes = received,
                                    .file_total = record.size,
                                    .completed_bytes = progress->completed_before + received,
                                    .total_bytes = progress->total});
    };
  }
  return download_to_verified_file(*client, *url, target, rules, cancel, on_piece, publish);
}

}  // namespace zenvar
