#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/digest.h"
#include "foundation/error.h"
#include "foundation/http_client.h"
#include "foundation/url.h"
#include "foundation/verified_files.h"

namespace zenvar {

// What a verified file may hold at most when its source names no size, by kind.
enum class FileKind {
  Document,  // version files, asset indexes
  Archive,   // jars, runtime archives, installers, game assets
};
inline constexpr std::uint64_t kMaxDocumentBytes = 8ULL * 1024 * 1024;
inline constexpr std::uint64_t kMaxArchiveBytes = 512ULL * 1024 * 1024;

// How many bytes one download may bring: the file's size where its source gives one, and never
// more than its kind's cap, so that a broken mirror, proxy or captive portal cannot fill the disk.
struct SizeBound {
  FileKind kind = FileKind::Archive;
  std::optional<std::uint64_t> size;

  std::uint64_t limit() const;
};

// Brings one file to its place with a known digest. A target that is already there and
// correct is kept (known verified files are not even read); otherwise the file is downloaded
// into `<target>.part`, which survives interruptions and is resumed with a Range request on the
// next call, and only a whole file with the expected digest takes the target's name. The
// digest is computed while the bytes pass. `verified` may be null when no store is kept; without
// one the finished file is synced before it takes its name, with one the store's write makes it
// durable (VerifiedFiles).
//
// An answer that declares a length beyond `size`'s limit is refused before its body is read, and
// a body that passes the limit is stopped before the piece that would is written: "<name>: sunucu
// beklenenden büyük bir dosya gönderdi (<address>)." (name: the target's file name), and the
// partial file is removed. A resume answered with nothing after the offset (416) or with another
// range than the one asked for (206) starts again from the first byte in the same call, as does
// a resumed file whose whole fails its digest; only when that fails too is the failure given:
// "<name> indirilemedi (<address>)" with "Geçersiz devam yanıtı." as its cause for a wrong range,
// "İndirilen dosyanın bütünlük kontrolü başarısız: <name> (<address>)" for a wrong digest. A
// failure of the transfer itself is "<name> indirilemedi" with the client's error (which names the
// address) as its cause; a cancel stays "İşlem iptal edildi.", and a failure of the partial file
// is the file system's, naming it.
// While the server keeps the transfer waiting (StallBound), `report` (when given) receives
// "<name> için sunucudan yanıt bekleniyor…".
Status download_verified(HttpClient& client, const Url& url, const std::filesystem::path& target,
                         std::string_view expected_digest, DigestAlgorithm algorithm, SizeBound size,
                         const std::atomic<bool>* cancel, VerifiedFiles* verified,
                         const std::function<void(const std::string&)>& report = nullptr);

// The failure of a download whose answer the launcher refused: "<name> indirilemedi (<address>)"
// with the reason as its cause. `address` is shown as given, so it must hold no secret.
Error download_failure(std::string_view name, std::string_view address, Error reason);

// The refusal of an answer that declares or brings more than the file may hold: "<name>: sunucu
// beklenenden büyük bir dosya gönderdi (<address>).". `address` is shown as given.
Error download_too_large(std::string_view name, std::string_view address);

// The failure of a download whose request did not get through, stalled, or was answered with an
// error status: "<name> indirilemedi" with the client's error (which names the address) as its
// cause. A cancellation is given as it is.
Error download_not_completed(std::string_view name, Error cause);

// The partial file of a download target: the whole target name plus ".part".
std::filesystem::path partial_download_path(const std::filesystem::path& target);

// A partial file name drawn for one download of `target`: the whole target name, ".", a fresh
// random version-4 UUID in lower case, and ".part". Only the launcher makes such a name, and
// never twice, so a file under it is the launcher's own partial download of that target: none of
// a browser's or another program's, which write "<target>.part" and the like.
std::filesystem::path drawn_partial_download_path(const std::filesystem::path& target);

// Whether `name` is exactly of the form drawn_partial_download_path draws for a target whose
// file name is `target_name`.
bool is_drawn_partial_download_name(std::string_view name, std::string_view target_name);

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
