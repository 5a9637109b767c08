#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/cancel.h"
#include "foundation/error.h"
#include "foundation/url.h"

namespace zenvar {

// The launcher's user agent; some clients add a contact address in parentheses.
inline constexpr std::string_view kUserAgent = "ZenvarLauncher/1.0.0";
// The maker's public project page (host and path), named in the user agent of the clients that
// the services ask to identify themselves.
inline constexpr std::string_view kContactAddress = "github.com/ZenvarLauncher/ZenvarLauncher";

// While one lives, every request of the process also stops with "İşlem iptal edildi." once
// `flag` is set, whatever cancel flag its caller gave it, or none: a command-line mode that is
// asked to end stops the request it waits for, on whatever thread, within about a second. One
// lives at a time; `flag` must outlive it.
class CancelEveryRequest {
 public:
  explicit CancelEveryRequest(const std::atomic<bool>& flag);
  ~CancelEveryRequest();
  CancelEveryRequest(const CancelEveryRequest&) = delete;
  CancelEveryRequest& operator=(const CancelEveryRequest&) = delete;
};

// Decides whether a redirect is followed: given the next address and the addresses requested so
// far in this request (the first one included), it answers nothing to follow, or the reason for
// refusing, which becomes the cause of the client's redirect error.
using RedirectPolicy = std::function<Status(const Url& next, std::span<const Url> visited)>;

// When a transfer has stalled: it has moved fewer than `min_bytes_per_second` on average for
// `window`, waiting for the answer included. After `notice_after` at that pace the request's
// `on_waiting` is told, once for each such spell.
struct StallBound {
  std::uint64_t min_bytes_per_second = 1024;
  std::chrono::milliseconds window{std::chrono::seconds(30)};
  std::chrono::milliseconds notice_after{std::chrono::seconds(5)};

  friend bool operator==(const StallBound&, const StallBound&) = default;
};

// The bound of the clients that download files: less than 1 KiB a second for 30 s has stalled.
inline constexpr StallBound kTransferStall{};

// The bound that every client downloading files is made with. In the launcher it is always
// kTransferStall; a test build may shorten it (set_transfer_stall_for_tests, http_test_hooks.h),
// so that a test of a stalled download need not wait half a minute. Defined beside the transfer
// route that the executable links (transfer_route.h).
StallBound transfer_stall();

struct HttpClientConfig {
  std::string user_agent{kUserAgent};
  std::chrono::milliseconds connect_timeout{std::chrono::seconds(20)};
  // A request that stalls by this bound fails with "Bağlantı durdu; …" naming its address.
  std::optional<StallBound> stall;
  // Bounds the whole request, from connecting to the end of the body.
  std::optional<std::chrono::milliseconds> total_timeout;
  RedirectPolicy redirect_policy;
  // When false, a redirect answer is handed to the caller like any other answer.
  bool follow_redirects = true;
};

struct HttpRequest {
  Url url;
  std::string method = "GET";
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;
  // Checked while waiting and between pieces of the body; a set flag stops the request with
  // "İşlem iptal edildi.".
  const std::atomic<bool>* cancel = nullptr;
  // Told, on the requesting thread, when the request has gone slower than its client's stall
  // bound for the bound's notice time: the caller may say what it is waiting for.
  std::function<void()> on_waiting;
};

struct HttpResponse {
  int status = 0;
  Url url;  // the address that answered, after redirects
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case, in order

  // The first header of that name (compared without regard to ASCII case).
  std::optional<std::string> header(std::string_view name) const;
  // The declared Content-Length, when present and a plain number.
  std::optional<std::uint64_t> content_length() const;
};

// One header line of an answer as the transfer hands it over ("Name: value" and its line end):
// the name in lower case and the value without the blanks around it join the answer's headers.
// A line without a colon adds nothing.
void add_header_line(HttpResponse& response, std::string_view line);

// Receives the final answer of a request: its status and headers once, then its body piece by
// piece. An error returned by either stops the transfer and becomes the request's result.
class ResponseHandler {
 public:
  virtual ~ResponseHandler() = default;
  virtual Status on_response(const HttpResponse& response) = 0;
  virtual Status on_body(std::string_view piece) = 0;
  // True once the handler wants no more of the body: the transfer then ends without an error.
  virtual bool done() const { return false; }
};

struct HttpBody {
  HttpResponse response;
  std::string bytes;
};

// A blocking HTTPS client over libcurl. Only HTTPS addresses are requested, also as redirect
// targets; redirects are followed by the client's own rule, never by libcurl. A client keeps
// its connections between requests and belongs to one thread at a time. libcurl (with its TLS
// library) and the client's handle are set up at its first request, whose error a failure to
// set them up then is: a client that is never used costs nothing.
class HttpClient {
 public:
  static Result<HttpClient> create(HttpClientConfig config);
  HttpClient(HttpClient&&) noexcept;
  HttpClient& operator=(HttpClient&&) noexcept;
  ~HttpClient();

  // Sends the request and hands the final answer to the handler, whatever its status.
  Status send(const HttpRequest& request, ResponseHandler& handler);
  // The final answer with at most `max_body_bytes` of its body (reading stops there, so a
  // caller can tell an oversized body by its length). A status from 400 to 599 fails with the
  // client's status error.
  Result<HttpBody> fetch(const HttpRequest& request, std::size_t max_body_bytes);
  // The same, whatever the answer's status: only a transport failure fails.
  Result<HttpBody> receive(const HttpRequest& request, std::size_t max_body_bytes);

 private:
  struct State;
  explicit HttpClient(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The standard reason phrase of a status code ("Not Found" for 404), empty for a code without one.
std::string_view http_reason_phrase(int status);

// The client's error for an answer with a status from 400 to 599.
Error http_status_error(const HttpResponse& response);
// The status code, a blank and its standard reason phrase ("429 Too Many Requests"), or
// "<unknown status code>" in place of a phrase the code has none of.
std::string http_status_text(int status);
bool is_error_status(int status);
// The standard reason phrase of a status ("Bad Request"), or "" for a number without one.
std::string_view http_reason_phrase(int status);

}  // namespace zenvar
