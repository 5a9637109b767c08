#include "foundation/downloads.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "foundation/files.h"
#include "foundation/text.h"

namespace zenvar {
namespace {

constexpr std::string_view kBadResume = "Geçersiz devam yanıtı.";
constexpr std::string_view kDigestMismatch = "İndirilen dosyanın bütünlük kontrolü başarısız.";

bool is_plain_file(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::uint64_t file_length(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<std::uint64_t>(info.st_size);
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

// Writes the body of the final answer into the partial file, hashing it as it passes.
class PartialFileWriter final : public ResponseHandler {
 public:
  PartialFileWriter(std::filesystem::path partial, std::uint64_t offset, DigestAlgorithm algorithm,
                    const std::atomic<bool>* cancel)
      : partial_(std::move(partial)), offset_(offset), digest_(algorithm), cancel_(cancel) {}
  PartialFileWriter(const PartialFileWriter&) = delete;
  PartialFileWriter& operator=(const PartialFileWriter&) = delete;
  ~PartialFileWriter() override {
    if (fd_ >= 0) ::close(fd_);
  }

  Status on_response(const HttpResponse& response) override {
    if (response.status == 416 && offset_ > 0) {
      range_refused_ = true;
      return {};
    }
    if (is_error_status(response.status)) return std::unexpected(http_status_error(response));
    const bool resumed = response.status == 206;
    if (resumed && !resumes_at(response.header("content-range"), offset_)) return fail(std::string(kBadResume));
    // A 206 for the first byte on may come without a partial file: the open below creates it.
    if (resumed && offset_ > 0) {
      // The digest covers the whole file: what was already there, then what arrives.
      if (auto status = hash_existing(); !status) return status;
    }
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (resumed ? O_APPEND : O_TRUNC);
    fd_ = ::open(partial_.c_str(), flags, 0666);
    if (fd_ < 0) return std::unexpected(file_error(errno, partial_));
    return {};
  }

  Status on_body(std::string_view piece) override {
    if (range_refused_) return {};
    if (cancelled(cancel_)) return fail(std::string(kCancelledMessage));
    digest_.update(piece);
    return write_all(fd_, piece, partial_);
  }

  bool done() const override { return range_refused_; }
  bool range_refused() const { return range_refused_; }

  // Closes the partial file, synced first when `durable`; gives the digest of its whole content.
  Result<std::string> finish(bool durable) {
    if (durable && ::fsync(fd_) != 0) return std::unexpected(file_error(errno, partial_));
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return std::unexpected(file_error(errno, partial_));
    return digest_.finish();
  }

 private:
  Status hash_existing() {
    const int fd = ::open(partial_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::unexpected(file_error(errno, partial_));
    std::string buffer(64 * 1024, '\0');
    for (;;) {
      const ssize_t got = ::read(fd, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        const int error = errno;
        ::close(fd);
        return std::unexpected(file_error(error, partial_));
      }
      if (got == 0) break;
      digest_.update(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    ::close(fd);
    return {};
  }

  std::filesystem::path partial_;
  std::uint64_t offset_;
  Digest digest_;
  const std::atomic<bool>* cancel_;
  int fd_ = -1;
  bool range_refused_ = false;
};

Status publish(const std::filesystem::path& partial, const std::filesystem::path& target, std::string_view digest,
               VerifiedFiles* verified) {
  if (::rename(partial.c_str(), target.c_str()) != 0) return std::unexpected(file_error(errno, target));
  if (verified != nullptr) verified->record_verified(target, digest);
  return {};
}

HttpRequest get_request(const Url& url, std::uint64_t offset, const std::atomic<bool>* cancel) {
  HttpRequest request{.url = url, .cancel = cancel};
  if (offset > 0) request.headers.emplace_back("range", "bytes=" + std::to_string(offset) + "-");
  return request;
}

}  // namespace

std::filesystem::path partial_download_path(const std::filesystem::path& target) {
  std::filesystem::path partial = target;
  partial += ".part";
  return partial;
}

Status download_verified(HttpClient& client, const Url& url, const std::filesystem::path& target,
                         std::string_view expected_digest, DigestAlgorithm algorithm,
                         const std::atomic<bool>* cancel, VerifiedFiles* verified) {
  if (cancelled(cancel)) return fail(std::string(kCancelledMessage));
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

  const std::filesystem::path partial = partial_download_path(target);
  std::uint64_t offset = file_length(partial);
  auto writer = std::make_unique<PartialFileWriter>(partial, offset, algorithm, cancel);
  if (auto sent = client.send(get_request(url, offset, cancel), *writer); !sent) return sent;

  if (writer->range_refused()) {
    // The server has nothing after our offset: the partial file may already be whole.
    if (is_plain_file(partial)) {
      auto digest = file_digest(partial, algorithm);
      if (!digest) return std::unexpected(digest.error());
      if (*digest == expected) return publish(partial, target, *digest, verified);
    }
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    offset = 0;
    writer = std::make_unique<PartialFileWriter>(partial, offset, algorithm, cancel);
    if (auto sent = client.send(get_request(url, offset, cancel), *writer); !sent) return sent;
  }

  // A file that a store records needs no sync of its own: the store syncs the file system before
  // it writes what it vouches for, and until then nothing trusts the file unchecked.
  auto digest = writer->finish(verified == nullptr);
  if (!digest) return std::unexpected(digest.error());
  if (*digest != expected) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    return fail(std::string(kDigestMismatch));
  }
  return publish(partial, target, *digest, verified);
}

Result<nlohmann::json> http_get(HttpClient& client, const Url& url) {
  auto body = client.fetch(HttpRequest{.url = url}, kMaxServiceAnswerBytes + 1);
  if (!body) return std::unexpected(body.error());
  const std::string address = url.without_secrets();
  if (body->bytes.size() > kMaxServiceAnswerBytes) return fail(fmt::format("Sunucu yanıtı çok büyük ({}).", address));
  if (body->bytes.starts_with("\xEF\xBB\xBF")) {
    return fail(fmt::format("Yanıt okunamadı ({})", address), Error("byte-order mark before the JSON value"));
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
  } catch (const nlohmann::json::exception& error) {
    // A syntax error, and also a number too large for any type (out_of_range), which the parser
    // reports by another exception.
    const std::string what = error.what();
    const std::size_t colon = what.find(": ");
    return fail(colon == std::string::npos ? what : what.substr(colon + 2));
  }
}

}  // namespace zenvar
