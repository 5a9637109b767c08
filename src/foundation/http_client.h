#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/error.h"
#include "foundation/url.h"

namespace zenvar {

// The launcher's user agent; some clients add a contact address in parentheses.
inline constexpr std::string_view kUserAgent = "ZenvarLauncher/1.0.0";
// The maker's public project page (host and path), named in the user agent of the clients that
// the services ask to identify themselves.
inline constexpr std::string_view kContactAddress = "github.com/ZenvarLauncher/ZenvarLauncher";

// The message of an operation stopped by its cancel flag.
inline constexpr std::string_view kCancelledMessage = "İşlem iptal edildi.";

// "İşlem iptal edildi." once the flag is set.
inline Status check_cancel(const std::atomic<bool>& cancel) {
  if (cancel.load()) return fail(std::string(kCancelledMessage));
  return {};
}

// Decides whether a redirect is followed: given the next address and the addresses requested so
// far in this request (the first one included), it answers nothing to follow, or the reason for
// refusing, which becomes the cause of the client's redirect error.
using RedirectPolicy = std::function<Status(const Url& next, std::span<const Url> visited)>;

struct HttpClientConfig {
  std::string user_agent{kUserAgent};
  std::chrono::milliseconds connect_timeout{std::chrono::seconds(20)};
  // Bounds each wait of a request: for the answer, and for every piece of its body.
  std::optional<std::chrono::milliseconds> wait_timeout;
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
