#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/digest.h"
#include "foundation/error.h"
#include "foundation/http_client.h"
#include "foundation/url.h"
#include "foundation/verified_files.h"

namespace zenvar {

// Brings one file to its place with a known digest. A target that is already there and
// correct is kept (known verified files are not even read); otherwise the file is downloaded
// into `<target>.part`, which survives interruptions and is resumed with a Range request on the
// next call, and only a whole file with the expected digest takes the target's name. The
// digest is computed while the bytes pass. `verified` may be null when no store is kept; without
// one the finished file is synced before it takes its name, with one the store's write makes it
// durable (VerifiedFiles).
Status download_verified(HttpClient& client, const Url& url, const std::filesystem::path& target,
                         std::string_view expected_digest, DigestAlgorithm algorithm,
                         const std::atomic<bool>* cancel, VerifiedFiles* verified);

// The partial file of a download target: the whole target name plus ".part".
std::filesystem::path partial_download_path(const std::filesystem::path& target);

// The most a service's answer may hold, and how deeply its JSON values may nest, unless the
// reader of that answer names its own bounds.
inline constexpr std::size_t kMaxServiceAnswerBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxServiceAnswerDepth = 127;

// GETs a JSON document; a status from 400 to 599, a body over kMaxServiceAnswerBytes, or a body
// that is not JSON (or nests deeper than kMaxServiceAnswerDepth) fails.
Result<nlohmann::json> http_get(HttpClient& client, const Url& url);

// A service's JSON answer as a generic value, its nesting bounded by kMaxServiceAnswerDepth;
// fails with the JSON reader's text.
Result<nlohmann::json> parse_service_json(std::string_view text);

}  // namespace zenvar
