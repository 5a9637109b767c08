#include "platforms/verified_part_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "foundation/cancel.h"
#include "foundation/digest.h"
#include "foundation/downloads.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "platform/file_ops.h"

namespace zenvar {
namespace {

bool same_digest(const std::optional<std::string>& expected, std::optional<Digest>& digest) {
  return expected && digest && equals_ignoring_ascii_case(digest->finish(), *expected);
}

// Receives the answer: refuses an error status, makes the partial file, then writes, counts and
// digests each piece.
class PartFileSink final : public ResponseHandler {
 public:
  PartFileSink(std::filesystem::path partial, std::string name, std::string address, const PartFileRules& rules,
               const std::atomic<bool>& cancel, const std::function<void(std::uint64_t)>& on_piece)
      : partial_(std::move(partial)),
        name_(std::move(name)),
        address_(std::move(address)),
        rules_(rules),
        cancel_(cancel),
        on_piece_(on_piece) {
    if (rules.digests.sha1) sha1_.emplace(DigestAlgorithm::Sha1);
    if (rules.digests.sha512) sha512_.emplace(DigestAlgorithm::Sha512);
  }
  PartFileSink(const PartFileSink&) = delete;
  PartFileSink& operator=(const PartFileSink&) = delete;
  ~PartFileSink() override {
    if (fd_ >= 0) ::close(fd_);
    if (remove_partial_) ::unlink(partial_.c_str());
  }

  Status on_response(const HttpResponse& response) override {
    if (is_error_status(response.status)) return std::unexpected(http_status_error(response));
    // A length that cannot fit is refused before the file is made or any of the body read.
    if (const auto declared = response.content_length(); declared && *declared > rules_.max_size) {
      return refuse(rules_.too_large);
    }
    fd_ = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) return std::unexpected(file_error(errno, partial_));
    remove_partial_ = true;
    return check_cancel(cancel_);
  }

  Status on_body(std::string_view piece) override {
    received_ += piece.size();
    if (received_ > rules_.max_size) return refuse(rules_.too_large);
    for (std::string_view rest = piece; !rest.empty();) {
      const ssize_t written = ::write(fd_, rest.data(), rest.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return std::unexpected(file_error(errno, partial_));
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
    if (sha1_) sha1_->update(piece);
    if (sha512_) sha512_->update(piece);
    if (on_piece_) on_piece_(received_);
    return check_cancel(cancel_);
  }

  // After the whole body: length, digests and the sync, then the partial file is closed.
  Status finish() {
    if (received_ != rules_.expected_size) return refuse(rules_.too_short);
    if (rules_.digests.sha1 && !same_digest(rules_.digests.sha1, sha1_)) return refuse(rules_.digest_mismatch);
    if (rules_.digests.sha512 && !same_digest(rules_.digests.sha512, sha512_)) return refuse(rules_.digest_mismatch);
    if (::fsync(fd_) != 0) return std::unexpected(file_error(errno, partial_));
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return std::unexpected(file_error(errno, partial_));
    return {};
  }

  // The verified partial file stays where it is from now on, whatever happens next.
  void keep() { remove_partial_ = false; }

 private:
  // The rules' text for an answer that is not the file, under the file's name and address.
  std::unexpected<Error> refuse(const std::string& reason) const {
    return std::unexpected(download_failure(name_, address_, Error(reason)));
  }

  std::filesystem::path partial_;
  std::string name_;     // the destination's file name, as shown
  std::string address_;  // the address without secrets, as shown
  const PartFileRules& rules_;
  const std::atomic<bool>& cancel_;
  const std::function<void(std::uint64_t)>& on_piece_;
  std::optional<Digest> sha1_;
  std::optional<Digest> sha512_;
  std::uint64_t received_ = 0;
  int fd_ = -1;
  bool remove_partial_ = false;
};

}  // namespace

Status download_to_verified_file(HttpClient& client, const Url& url, const std::filesystem::path& destination,
                                 const PartFileRules& rules, const std::atomic<bool>& cancel,
                                 const std::function<void(std::uint64_t received)>& on_piece,
                                 PartFilePublish publish) {
  const bool replacing = publish == PartFilePublish::Replace;
  const std::filesystem::path partial =
      replacing ? partial_download_path(destination) : drawn_partial_download_path(destination);
  PartFileSink sink(partial, decode_lossy(destination.filename().string()), url.without_secrets(), rules, cancel,
                    on_piece);
  if (auto sent = client.send(HttpRequest{.url = url, .cancel = &cancel}, sink); !sent) return sent;
  if (auto finished = sink.finish(); !finished) return finished;
  if (replacing) {
    sink.keep();
    if (std::rename(partial.c_str(), destination.c_str()) != 0) return std::unexpected(file_error(errno, destination));
    return {};
  }
  // A refused move leaves the partial file whole under its drawn name, which the sink removes.
  if (auto moved = platform::rename_no_replace(partial, destination); !moved) {
    return std::unexpected(file_error(moved.error(), destination));
  }
  sink.keep();
  return {};
}

}  // namespace zenvar
