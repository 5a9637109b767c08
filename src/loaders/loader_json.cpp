/*
 * Turns loader documents into text and back, and fetches text answers under a size limit. No state
 * is kept between calls: each function hands its outcome to the caller, failures included, as a
 * value or a Result. Bytes from fetch_capped are not checked as UTF-8 here; a caller that needs
 * that passes them on to checked_utf8.
 */
#include "loaders/loader_json.h"

#include <fmt/format.h>

#include "foundation/downloads.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/url.h"
#include "records/json/document.h"

namespace zenvar {

std::string compact_json(const nlohmann::json& value) {
  // The default strict handler would throw on invalid UTF-8, so the replacing one is chosen.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Result<std::string> checked_utf8(std::string bytes) {
  if (!is_valid_utf8(bytes)) return fail("Yanıt geçerli UTF-8 değil.");
  return bytes;
}

Result<std::string> fetch_capped(HttpClient& client, const CappedRequest& request) {
  auto url = Url::parse(request.address);
  if (!url) return std::unexpected(url.error());
  const bool file = !request.file_name.empty();
  // A file's failure names the file first, as every other download's does.
  const auto failed = [&](Error error) {
    return std::unexpected(file ? download_not_completed(request.file_name, std::move(error)) : std::move(error));
  };
  // One byte beyond the cap is asked for, so an answer of exactly the cap can be told from a
  // longer one by the size test below.
  auto answer = client.fetch(HttpRequest{.url = *url}, request.cap + 1);
  if (!answer) return failed(std::move(answer.error()));
  const int status = answer->response.status;
  if (request.success_only && (status < 200 || status > 299)) return failed(http_status_error(answer->response));
  if (answer->bytes.size() > request.cap) {
    const std::string address = url->without_secrets();
    if (file) return std::unexpected(download_too_large(request.file_name, address));
    return fail(fmt::format("Yanıt okunamadı ({})", address), Error(std::string(request.too_big)));
  }
  return std::move(answer->bytes);
}

Result<nlohmann::json> read_json_file(const std::filesystem::path& path) {
  auto text = read_file(path);
  if (!text) return std::unexpected(text.error());
  return json::parse_value(*text);
}

}  // namespace zenvar
