#pragma once

// A file downloaded into a partial file created new beside its destination: the body is written
// piece by piece while its length is bounded and its digests are computed, and the file takes its
// destination's name only after its length and every expected digest have matched.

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

// Where the body grows and how the verified file takes its destination's name.
enum class PartFilePublish : std::uint8_t {
  // From "<destination>.part", over whatever holds the destination's name: for a destination in
  // a folder of the launcher's own (a staging folder), where no other program puts files.
  Replace,
  // From a partial file under a name drawn for this download (drawn_partial_download_path), and
  // only to a free name (platform::rename_no_replace): for a folder that the player's programs
  // write too. A file that appeared at the destination during the download stays, and the
  // download fails with the system's error naming the destination ("File exists"); the partial
  // file is then removed.
  NoReplace,
};

// GETs the address and streams the answer's body through the partial file to the destination.
// A status from 400 to 599 fails with the client's status error, and a declared length beyond
// the maximum with the rules' text for too large, before any file is made. Each of the rules'
// texts comes as the cause of "<name> indirilemedi (<address>)" (download_failure: the
// destination's file name, the address without secrets); a partial file that
// already exists fails with the system's error and is left as it was. The
// cancel flag is read before the first piece and after each one ("İşlem iptal edildi."). After
// each written piece `on_piece` (when given) receives the bytes received so far. Every failure
// after the partial file was made removes it, except a failed final rename over the destination
// (PartFilePublish::Replace), which keeps it.
Status download_to_verified_file(HttpClient& client, const Url& url, const std::filesystem::path& destination,
                                 const PartFileRules& rules, const std::atomic<bool>& cancel,
                                 const std::function<void(std::uint64_t received)>& on_piece = {},
                                 PartFilePublish publish = PartFilePublish::Replace);

}  // namespace zenvar
