#include "foundation/downloads.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "foundation/cancel.h"
#include "foundation/files.h"
#include "foundation/json_errors.h"
#include "foundation/text.h"
#include "foundation/uuid.h"

namespace zenvar {
namespace {

constexpr std::string_view kBadResume = "Geçersiz devam yanıtı.";
// The first "{}" takes the target's file name, the second one the address.
constexpr std::string_view kTooLarge = "{}: sunucu beklenenden büyük bir dosya gönderdi ({}).";
constexpr std::string_view kNotDownloadedFrom = "{} indirilemedi ({})";
constexpr std::string_view kDigestMismatch = "İndirilen dosyanın bütünlük kontrolü başarısız: {} ({})";
constexpr std::string_view kNotDownloaded = "{} indirilemedi";
constexpr std::string_view kWaiting = "{} için sunucudan yanıt bekleniyor…";

bool is_plain_file(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::uint64_t file_length(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

void remove_quietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// Thrown out of the parser's callback to end a read that nests too deeply.
struct NestingTooDeep {};

bool cancelled(const std::atomic<bool>* cancel) { return cancel != nullptr && cancel->load(); }

// Only visible ASCII and tabs, beginning with "bytes <offset>-".
bool resumes_at(const std::optional<std::string>& content_range, std::uint64_t offset) {
  if (!content_range) return false;
  for (char c : *content_range) {
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
  }
  return content_range->starts_with("bytes " + std::to_string(offset) + "-");
}

// The facts of one call, shared by its requests.
struct Download {
  HttpClient& client;
  const Url& url;
  std::filesystem::path partial;
  std::string name;     // the target's file name, as shown
  std::string address;  // the address without secrets, as shown
  DigestAlgorithm algorithm;
  std::uint64_t limit;
  bool durable;  // the partial file is synced before it takes its name
  const std::atomic<bool>* cancel;
  std::function<void()> on_waiting;

  Error too_large() const { return download_too_large(name, address); }
  Error refused(Error reason) const { return download_failure(name, address, std::move(reason)); }
};

// Why an answer to a request from an offset beyond 0 was left unread: it was not the rest of
// the file.
enum class Unread {
  No,                  // the answer is written
  NothingAfterOffset,  // 416
  OtherRange,          // 206 for another range than the one asked for
};

// Writes the body of the final answer into the partial file, hashing it as it passes and
// refusing any byte beyond the download's limit.
class PartialFileWriter final : public ResponseHandler {
 public:
  PartialFileWriter(const Download& download, std::uint64_t offset)
      : download_(download), offset_(offset), digest_(download.algorithm) {}
  PartialFileWriter(const PartialFileWriter&) = delete;
  PartialFileWriter& operator=(const PartialFileWriter&) = delete;
  ~PartialFileWriter() override {
    if (fd_ >= 0) ::close(fd_);
  }

  Status on_response(const HttpResponse& response) override {
    if (response.status == 416 && offset_ > 0) {
      unread_ = Unread::NothingAfterOffset;
      return {};
    }
    if (is_error_status(response.status)) return std::unexpected(http_status_error(response));
    const bool resumed = response.status == 206;
    if (resumed && !resumes_at(response.header("content-range"), offset_)) {
      // A range from elsewhere cannot follow what the partial file holds; from the first byte
      // there is nothing to go on from, so a wrong range then is the server's fault.
      if (offset_ > 0) {
        unread_ = Unread::OtherRange;
        return {};
      }
      return keep_failure(download_.refused(Error(std::string(kBadResume))));
    }
    written_ = resumed ? offset_ : 0;
    // A length that cannot fit is refused before any of the body is read.
    if (const auto declared = response.content_length(); declared && *declared > download_.limit - written_) {
      return refuse();
    }
    // A 206 for the first byte on may come without a partial file: the open below creates it.
    appended_ = resumed && offset_ > 0;
    if (appended_) {
      // The digest covers the whole file: what was already there, then what arrives.
      if (auto status = hash_existing(); !status) return status;
    }
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (resumed ? O_APPEND : O_TRUNC);
    fd_ = ::open(download_.partial.c_str(), flags, 0666);
    if (fd_ < 0) return keep_failure(file_error(errno, download_.partial));
    return {};
  }

  Status on_body(std::string_view piece) override {
    if (unread_ != Unread::No) return {};
    if (cancelled(download_.cancel)) return std::unexpected(cancelled_error());
    if (piece.size() > download_.limit - written_) return refuse();
    written_ += piece.size();
    digest_.update(piece);
    if (auto written = write_all(fd_, piece, download_.partial); !written) return keep_failure(written.error());
    return {};
  }

  bool done() const override { return unread_ != Unread::No; }
  // Why the answer was left unread, when it was.
  Unread unread() const { return unread_; }
  // Whether the answer went on from what the partial file held.
  bool appended() const { return appended_; }
  // Whether the server declared or sent more than the download's limit.
  bool refused_as_too_large() const { return too_large_; }
  // A failure of the partial file itself or a refused answer: given as it is, since it names
  // its file already.
  const std::optional<Error>& kept_failure() const { return kept_failure_; }

  // Closes the partial file, synced first when the download asks for it; gives the digest of its
  // whole content.
  Result<std::string> finish() {
    if (download_.durable && ::fsync(fd_) != 0) return std::unexpected(file_error(errno, download_.partial));
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return std::unexpected(file_error(errno, download_.partial));
    return digest_.finish();
  }

 private:
  std::unexpected<Error> refuse() {
    too_large_ = true;
    return keep_failure(download_.too_large());
  }

  std::unexpected<Error> keep_failure(Error failure) {
    kept_failure_ = failure;
    return std::unexpected(std::move(failure));
  }

  Status hash_existing() {
    const int fd = ::open(download_.partial.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return keep_failure(file_error(errno, download_.partial));
    std::string buffer(64 * 1024, '\0');
    for (;;) {
      const ssize_t got = ::read(fd, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        const int error = errno;
        ::close(fd);
        return keep_failure(file_error(error, download_.partial));
      }
      if (got == 0) break;
      digest_.update(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    ::close(fd);
    return {};
  }

  const Download& download_;
  std::uint64_t offset_;
  Digest digest_;
  int fd_ = -1;
  std::uint64_t written_ = 0;  // the partial file's length so far
  Unread unread_ = Unread::No;
  bool appended_ = false;
  bool too_large_ = false;
  std::optional<Error> kept_failure_;
};

// One GET from `offset` into the partial file. A body beyond the limit costs the partial file;
// a failure of the transfer is named after the file, a cancel excepted.
Status request_into(const Download& download, std::uint64_t offset, PartialFileWriter& writer) {
  HttpRequest request{.url = download.url, .cancel = download.cancel, .on_waiting = download.on_waiting};
  if (offset > 0) request.headers.emplace_back("range", "bytes=" + std::to_string(offset) + "-");
  auto sent = download.client.send(request, writer);
  if (sent) return {};
  if (writer.refused_as_too_large()) remove_quietly(download.partial);
  if (writer.kept_failure()) return std::unexpected(*writer.kept_failure());
  return std::unexpected(download_not_completed(download.name, std::move(sent.error())));
}

struct WholeFile {
  std::string digest;  // of the partial file's whole content
  bool resumed;        // part of it was there before this call
};

// The partial file brought to the server's whole file, resumed from `offset`: when the server
// has nothing after the offset and what is there is not the file, or answers with another range
// than the one asked for, downloaded again from its first byte.
Result<WholeFile> fetch_whole(const Download& download, std::uint64_t offset, std::string_view expected) {
  if (offset > download.limit) {
    // Left by a run without this bound: nothing in it can be part of the file.
    remove_quietly(download.partial);
    offset = 0;
  }
  auto writer = std::make_unique<PartialFileWriter>(download, offset);
  if (auto sent = request_into(download, offset, *writer); !sent) return std::unexpected(sent.error());

  if (writer->unread() == Unread::NothingAfterOffset) {
    // The server has nothing after our offset: the partial file may already be whole.
    if (is_plain_file(download.partial)) {
      auto digest = file_digest(download.partial, download.algorithm);
      if (!digest) return std::unexpected(digest.error());
      if (*digest == expected) return WholeFile{std::move(*digest), true};
    }
  }
  if (writer->unread() != Unread::No) {
    remove_quietly(download.partial);
    writer = std::make_unique<PartialFileWriter>(download, 0);
    if (auto sent = request_into(download, 0, *writer); !sent) return std::unexpected(sent.error());
  }
  auto digest = writer->finish();
  if (!digest) return std::unexpected(digest.error());
  return WholeFile{std::move(*digest), writer->appended()};
}

Status publish(const std::filesystem::path& partial, const std::filesystem::path& target, std::string_view digest,
               VerifiedFiles* verified) {
  if (::rename(partial.c_str(), target.c_str()) != 0) return std::unexpected(file_error(errno, target));
  if (verified != nullptr) verified->record_verified(target, digest);
  return {};
}

}  // namespace

Error download_failure(std::string_view name, std::string_view address, Error reason) {
  return Error(fmt::format(kNotDownloadedFrom, name, address), std::move(reason));
}

Error download_too_large(std::string_view name, std::string_view address) {
  return Error(fmt::format(kTooLarge, name, address));
}

Error download_not_completed(std::string_view name, Error cause) {
  if (cause.kind() == ErrorKind::Cancelled) return cause;
  return Error(fmt::format(kNotDownloaded, name), std::move(cause));
}

std::uint64_t SizeBound::limit() const {
  const std::uint64_t cap = kind == FileKind::Document ? kMaxDocumentBytes : kMaxArchiveBytes;
  return size ? std::min(*size, cap) : cap;
}

std::filesystem::path partial_download_path(const std::filesystem::path& target) {
  std::filesystem::path partial = target;
  partial += ".part";
  return partial;
}

std::filesystem::path drawn_partial_download_path(const std::filesystem::path& target) {
  std::filesystem::path partial = target;
  partial += "." + Uuid::random_v4().to_string() + ".part";
  return partial;
}

bool is_drawn_partial_download_name(std::string_view name, std::string_view target_name) {
  constexpr std::string_view kPart = ".part";
  constexpr std::size_t kUuidLength = 36;
  if (name.size() != target_name.size() + 1 + kUuidLength + kPart.size() || !name.starts_with(target_name) ||
      name[target_name.size()] != '.' || !name.ends_with(kPart)) {
    return false;
  }
  const std::string_view uuid = name.substr(target_name.size() + 1, kUuidLength);
  // The version digit and the variant's first digit of a random (version 4) UUID.
  constexpr std::size_t kVersionAt = 14;
  constexpr std::size_t kVariantAt = 19;
  return is_written_uuid(uuid) && uuid[kVersionAt] == '4' && std::string_view("89ab").contains(uuid[kVariantAt]);
}

Status download_verified(HttpClient& client, const Url& url, const std::filesystem::path& target,
                         std::string_view expected_digest, DigestAlgorithm algorithm, SizeBound size,
                         const std::atomic<bool>* cancel, VerifiedFiles* verified,
                         const std::function<void(const std::string&)>& report) {
  if (cancelled(cancel)) return std::unexpected(cancelled_error());
  const std::string expected = ascii_lower(expected_digest);

  // A file the store vouches for costs one look at its metadata.
  if (verified != nullptr && verified->is_verified(target, expected)) return {};
  if (is_plain_file(target)) {
    auto digest = file_digest(target, algorithm);
    if (!digest) return std::unexpected(digest.error());
    if (*digest == expected) {
      if (verified != nullptr) verified->record_verified(target, *digest);
      return {};
    }
  }

  if (target.empty() || !target.has_relative_path()) return fail("Dosya klasörü yok");
  if (auto created = create_folders(target.parent_path()); !created) return created;

  // A file that a store records needs no sync of its own: the store syncs the file system before
  // it writes what it vouches for, and until then nothing trusts the file unchecked.
  Download download{.client = client,
                    .url = url,
                    .partial = partial_download_path(target),
                    .name = decode_lossy(target.filename().string()),
                    .address = url.without_secrets(),
                    .algorithm = algorithm,
                    .limit = size.limit(),
                    .durable = verified == nullptr,
                    .cancel = cancel,
                    .on_waiting = nullptr};
  if (report) download.on_waiting = [&report, &download] { report(fmt::format(kWaiting, download.name)); };

  auto whole = fetch_whole(download, file_length(download.partial), expected);
  if (!whole) return std::unexpected(whole.error());
  if (whole->digest != expected && whole->resumed) {
    // The part kept from an earlier run may be what is wrong: once more, from the first byte.
    remove_quietly(download.partial);
    whole = fetch_whole(download, 0, expected);
    if (!whole) return std::unexpected(whole.error());
  }
  if (whole->digest != expected) {
    remove_quietly(download.partial);
    return fail(fmt::format(kDigestMismatch, download.name, download.address));
  }
  return publish(download.partial, target, whole->digest, verified);
}

Result<nlohmann::json> http_get(HttpClient& client, const Url& url) {
  auto body = client.fetch(HttpRequest{.url = url}, kMaxServiceAnswerBytes + 1);
  if (!body) return std::unexpected(body.error());
  const std::string address = url.without_secrets();
  if (body->bytes.size() > kMaxServiceAnswerBytes) return fail(fmt::format("Sunucu yanıtı çok büyük ({}).", address));
  if (body->bytes.starts_with("\xEF\xBB\xBF")) {
    return fail(fmt::format("Yanıt okunamadı ({})", address), Error("JSON metninin başında bayt sırası işareti var"));
  }
  auto document = parse_service_json(body->bytes);
  if (!document) return fail(fmt::format("Yanıt okunamadı ({})", address), std::move(document.error()));
  return document;
}

Result<nlohmann::json> parse_service_json(std::string_view text) {
  // Nesting is bounded while the text is read, before a deep value can exhaust the stack of
  // whatever walks it later.
  const nlohmann::json::parser_callback_t bounded = [](int depth, nlohmann::json::parse_event_t event,
                                                        nlohmann::json&) {
    const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                       event == nlohmann::json::parse_event_t::array_start;
    if (opens && depth >= static_cast<int>(kMaxServiceAnswerDepth)) throw NestingTooDeep();
    return true;
  };
  try {
    return nlohmann::json::parse(text, bounded);
  } catch (const NestingTooDeep&) {
    return fail("recursion limit exceeded");
  } catch (const nlohmann::json::parse_error& error) {
    return fail(json_parse_error_text(error, text, error.byte));
  } catch (const nlohmann::json::exception& error) {
    // A number too large for any type, which the parser reports without a place.
    return fail(json_parse_error_text(error));
  }
}

}  // namespace zenvar
