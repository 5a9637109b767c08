#pragma once

// A file downloaded into "<destination>.part", created new beside its destination: the body is
// written piece by piece while its length is bounded and its digests are computed, and the file
// takes its destination's name only after its length and every expected digest have matched.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "foundation/error.h"
#include "foundation/http_client.h"
#include "records/services/modrinth.h"

namespace zenvar {

// What the body must turn out to be, and the texts of its failures.
struct PartFileRules {
  std::uint64_t expected_size = 0;  // the body's exact length
  std::uint64_t max_size = 0;       // more bytes than this fail as soon as they arrive
  Hashes digests;                   // each one given must match, ASCII letter case ignored
  std::string too_large;
  std::string too_short;
  std::string digest_mismatch;
};

// GETs the address and streams the answer's body through the partial file to the destination.
// A status from 400 to 599 fails with the client's status error, and a declared length beyond
// the maximum with the rules' text for too large, before any file is made. Each of the rules'
// texts comes as the cause of "<name> indirilemedi (<address>)" (download_failure: the
// destination's file name, the address without secrets); a partial file that
// already exists fails with the system's error and is left as it was. The
// cancel flag is read before the first piece and after each one ("İşlem iptal edildi."). After
// each written piece `on_piece` (when given) receives the bytes received so far. Every failure
// after the partial file was made removes it, except a failed final rename, which keeps it;
// an existing destination is replaced.
Status download_to_verified_file(HttpClient& client, const Url& url, const std::filesystem::path& destination,
                                 const PartFileRules& rules, const std::atomic<bool>& cancel,
                                 const std::function<void(std::uint64_t received)>& on_piece = {});

}  // namespace zenvar
