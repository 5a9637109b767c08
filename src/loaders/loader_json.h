#pragma once

// The generic JSON documents of the loaders (version documents, profiles, install profiles):
// their compact text, and reading them from files; the text answers of the loader services.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "foundation/http_client.h"

namespace zenvar {

// No white space at all; members in the value's (ascending key) order. A text that is not valid
// UTF-8 is written with U+FFFD in place of its bad bytes.
std::string compact_json(const nlohmann::json& value);

// The bytes of a service's text answer, or "Yanıt geçerli UTF-8 değil." when they are not UTF-8.
Result<std::string> checked_utf8(std::string bytes);

struct CappedRequest {
  std::string_view address;  // already checked against the hosts it may go to
  std::size_t cap;           // the most bytes of the answer that are read
  std::string_view too_big;  // the cause of the error for a longer service answer
  bool success_only = false; // refuse every status outside 200 to 299, not only 400 to 599
  // The file the answer is, when it is one; empty for a service's answer.
  std::string_view file_name;
};

// GETs the address, giving the answer's bytes. A service's answer fails with the client's error
// for a failed request or a refused status (both name the address), and with "Yanıt okunamadı
// (<address>)" caused by `too_big` when it is over the cap. A file fails as every download does
// (downloads.h): "<file name> indirilemedi" caused by the client's error, and "<file name>:
// sunucu beklenenden büyük bir dosya gönderdi (<address>)." over the cap.
Result<std::string> fetch_capped(HttpClient& client, const CappedRequest& request);

// A whole file parsed by the strict rules of the record kit (depth limit, no duplicate keys).
Result<nlohmann::json> read_json_file(const std::filesystem::path& path);

}  // namespace zenvar
