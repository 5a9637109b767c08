/*
 * Sends HTTPS requests through libcurl and follows redirects itself, one transfer for each hop.
 * send() configures the client's single handle, runs it and then reads from the hop's Transfer
 * what the callbacks learned: the answer, a redirect, a reason to stop or a quiet end. The
 * callbacks run inside curl_easy_perform and pass the final answer, then its body, to the
 * ResponseHandler. fetch() and receive() are send() with a handler that gathers the body in
 * memory. The handle and its lists belong to the client's State and are reused from one request to
 * the next.
 */
#include "foundation/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <mutex>
#include <fmt/format.h>

#include "foundation/text.h"
#include "foundation/transfer_errors.h"
#include "foundation/transfer_route.h"

namespace zenvar {
using curl_lists::append;
using curl_lists::Slist;

namespace {

constexpr long kBufferSize = 64 * 1024;
// Written in lower case because header names are lowered before they are compared with these.
constexpr std::array<std::string_view, 4> kCrossHostSensitiveHeaders{"authorization", "cookie", "proxy-authorization",
                                                                     "x-api-key"};


bool is_redirect_status(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The flag of the living CancelEveryRequest, or none.
std::atomic<const std::atomic<bool>*> every_request_cancel{nullptr};

// A request stops when either flag is up: its own, which may be null, or the one set for every
// request.
bool cancel_requested(const std::atomic<bool>* own) {
  if (own != nullptr && own->load(std::memory_order_relaxed)) return true;
  const std::atomic<bool>* every = every_request_cancel.load(std::memory_order_acquire);
  return every != nullptr && every->load(std::memory_order_relaxed);
}

}  // namespace

CancelEveryRequest::CancelEveryRequest(const std::atomic<bool>& flag) {
  // Only the flag's address is kept, so the flag must outlive this object. There is one slot: a
  // second object would replace the first one's flag, and the destructor of either empties the
  // slot.
  every_request_cancel.store(&flag, std::memory_order_release);
}

CancelEveryRequest::~CancelEveryRequest() { every_request_cancel.store(nullptr, std::memory_order_release); }

// The views point to string literals and stay valid for good. An unlisted status gives an empty
// view, which the callers below test for.
std::string_view http_reason_phrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Entity";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 511: return "Network Authentication Required";
    default: return "";
  }
}

namespace {

Error https_only_error(const Url& url) {
  return Error(fmt::format("Yalnızca HTTPS adreslerine bağlanılır ({})", url.without_secrets()));
}

// Watches a transfer's pace against its client's stall bound: how many bytes have moved since
// the last time the transfer was found fast enough, and since when.
class PaceWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // The clock starts here, so the time spent connecting counts towards the stall window.
  PaceWatch(const StallBound& bound, const std::function<void()>* on_waiting)
      : bound_(bound), on_waiting_(on_waiting), since_(Clock::now()) {}

  // False once the transfer has stalled.
  bool keeps_pace(std::uint64_t moved) {
    const Clock::time_point now = Clock::now();
    // `moved` is the transfer's running total, not the size of the last piece; the difference is
    // what moved since the mark.
    const std::uint64_t since_mark = moved - moved_at_mark_;
    // The mark moves only when a whole window's worth of bytes has passed. With 1000 bytes a
    // second and a window of 30 s, that is 30,000 bytes, however soon they come. Bytes are judged
    // before time, so a late call that finds enough of them still passes.
    if (since_mark >= bytes_in(bound_.window)) {
      since_ = now;
      moved_at_mark_ = moved;
      noticed_ = false;
      return true;
    }
    const auto slow_for = std::chrono::duration_cast<std::chrono::milliseconds>(now - since_);
    // A full window went by without its bytes: in the same example, 29,999 bytes after 30 s is a
    // stall.
    if (slow_for >= bound_.window) return false;
    // The notice comes earlier and judges the pace so far: with a notice after 5 s, fewer than
    // 5000 bytes by then calls on_waiting. It is given once for each mark, and can come again
    // after the transfer has recovered and slowed anew.
    if (!noticed_ && slow_for >= bound_.notice_after && since_mark < bytes_in(slow_for)) {
      noticed_ = true;
      if (on_waiting_ != nullptr && *on_waiting_) (*on_waiting_)();
    }
    return true;
  }

 private:
  std::uint64_t bytes_in(std::chrono::milliseconds span) const {
    // Multiplied before it is divided, so that part seconds count: 1000 bytes a second over 1500
    // ms is 1500 bytes, not 1000.
    return bound_.min_bytes_per_second * static_cast<std::uint64_t>(span.count()) / 1000;
  }

  StallBound bound_;
  // Points into the request, which outlives the transfer. The function it points to may be empty.
  const std::function<void()>* on_waiting_;
  Clock::time_point since_;
  std::uint64_t moved_at_mark_ = 0;
  bool noticed_ = false;
};

// What one transfer (one hop of a request) learns, filled by libcurl's callbacks.
struct Transfer {
  CURL* easy = nullptr;
  ResponseHandler* handler = nullptr;
  // May be null: then only the flag for every request can cancel the transfer.
  const std::atomic<bool>* cancel = nullptr;
  // Empty when the client has no stall bound; the pace is then not watched.
  std::optional<PaceWatch> pace;
  std::string address;  // the hop's address without secrets, for its errors
  bool follow_redirects = true;
  HttpResponse response;
  bool delivered = false;  // the handler has seen the answer
  bool redirect = false;   // the answer is a redirect; its body is not read
  // The handler has all it wants. The callback still has to report a write error to end the
  // transfer, and this tells send() to take that as success.
  bool stopped_quietly = false;
  // Set before a callback returns its failure value, since libcurl's own code would say only that
  // a callback failed.
  std::optional<Error> stop;  // why a callback ended the transfer

  bool cancelled() const { return cancel_requested(cancel); }

  // Hands the final answer to the handler once; false when the transfer must stop.
  bool deliver() {
    if (delivered) return true;
    // Set before the handler is asked, so that an answer it refuses is not offered to it a second
    // time.
    delivered = true;
    if (auto status = handler->on_response(response); !status) {
      stop = status.error();
      return false;
    }
    return true;
  }
};

// libcurl passes one complete header line at a time. Returning anything but the line's length ends
// the transfer.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // A new answer begins (after an interim 1xx answer, for example): forget the last one.
    transfer.response.headers.clear();
    return line.size();
  }
  // The blank line closes a header block, so the status and all headers of this answer are known
  // here.
  if (line == "\r\n" || line == "\n") {
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    // An interim 1xx answer is not shown to the handler; the next status line clears its headers.
    if (status >= 200) {
      transfer.response.status = static_cast<int>(status);
      // Without a Location there is nowhere to go, so such a 3xx is handed over as an ordinary
      // answer, as is every redirect when the client does not follow them.
      transfer.redirect = transfer.follow_redirects && is_redirect_status(transfer.response.status) &&
                          transfer.response.header("location");
      // The handler judges the answer before any of its body is received.
      if (!transfer.redirect && !transfer.deliver()) return 0;
    }
    return line.size();
  }
  add_header_line(transfer.response, line);
  return line.size();
}

size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  // Tested before the cancel flag: send() expects this write error after a redirect, and looks at
  // the flag itself before the next hop.
  if (transfer.redirect) return CURL_WRITEFUNC_ERROR;  // a redirect's body is of no use
  if (transfer.cancelled()) {
    transfer.stop = cancelled_error();
    return CURL_WRITEFUNC_ERROR;
  }
  // Does nothing when on_header has already delivered the answer, and keeps the rule that the
  // handler sees the answer before any body.
  if (!transfer.deliver()) return CURL_WRITEFUNC_ERROR;
  if (auto status = transfer.handler->on_body(std::string_view(data, length)); !status) {
    transfer.stop = status.error();
    return CURL_WRITEFUNC_ERROR;
  }
  // Asked after the piece was taken, so the piece that completes the handler's need is not lost.
  if (transfer.handler->done()) {
    transfer.stopped_quietly = true;
    return CURL_WRITEFUNC_ERROR;
  }
  return length;
}

// Called about once a second while the transfer waits, and after every piece while it moves.
int on_progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
  // This is what lets a cancel or a stall end a transfer while no data arrives, when on_write is
  // not called. A result other than 0 aborts it.
  auto& transfer = *static_cast<Transfer*>(user);
  if (transfer.cancelled()) {
    transfer.stop = cancelled_error();
    return 1;
  }
  // Both directions are added up, so a long upload is not taken for a stall while nothing has been
  // received yet.
  if (transfer.pace && !transfer.pace->keeps_pace(static_cast<std::uint64_t>(received + sent))) {
    transfer.stop = stalled_transfer_error(transfer.address);
    return 1;
  }
  return 0;
}

// Collects the body up to a limit, then asks the transfer to end.
class BodyCollector final : public ResponseHandler {
 public:
  explicit BodyCollector(std::size_t limit) : limit_(limit) {}
  Status on_response(const HttpResponse& response) override {
    response_ = response;
    return {};
  }
  Status on_body(std::string_view piece) override {
    // bytes_ never grows past limit_, so the subtraction cannot wrap. With a limit of 10 and 8
    // bytes held, a piece of 5 adds only its first 2.
    bytes_.append(piece.substr(0, limit_ - bytes_.size()));
    return {};
  }
  // Reaching the limit ends the transfer quietly: a longer body is cut there and still counts as
  // success.
  bool done() const override { return bytes_.size() >= limit_; }

  // Moves the answer and the body out, so it is called once, after the transfer has ended.
  HttpBody take() { return HttpBody{std::move(response_), std::move(bytes_)}; }

 private:
  std::size_t limit_;
  HttpResponse response_;
  std::string bytes_;
};

}  // namespace

struct HttpClient::State {
  HttpClientConfig config;
  CURL* easy = nullptr;
  Slist route;  // the list route_transfer may hand to the handle

  // The handle is released before the members are destroyed, so the route list it may point to is
  // still there. It is null when no request was ever sent.
  ~State() {
    if (easy != nullptr) curl_easy_cleanup(easy);
  }

  Status prepare();

  void configure(const HttpRequest& request, const Url& url, const std::vector<std::pair<std::string, std::string>>& headers,
                 const std::string& method, Slist& header_list, Transfer& transfer, char* error_buffer);
};

void HttpClient::State::configure(const HttpRequest& request, const Url& url,
                                  const std::vector<std::pair<std::string, std::string>>& headers,
                                  const std::string& method, Slist& header_list, Transfer& transfer,
                                  char* error_buffer) {
  // Clears every option of the hop before but keeps open connections for reuse. Whatever a hop
  // needs must therefore be set again below.
  curl_easy_reset(easy);
  curl_easy_setopt(easy, CURLOPT_URL, url.text().c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  // send() follows redirects itself, so that each new address passes the policy and the
  // credentials can be dropped first.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for its time-outs, which would not do in a program with
  // several threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kBufferSize);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, config.user_agent.c_str());
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(config.connect_timeout.count()));
  // The limit holds for one transfer, so each hop of a redirected request gets the full time
  // again.
  if (config.total_timeout) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(config.total_timeout->count()));
  // The stall bound is watched by the progress callback rather than by libcurl's low-speed
  // limit, whose failure cannot be told from a connect or total time-out.
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  // Progress calls are off by default; without this on_progress would not run, and neither stalls
  // nor a cancel during silence would be noticed.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);

  for (const auto& [name, value] : headers) append(header_list, name + ": " + value);
  // A GET is sent without a body, even when the request holds one.
  if (method == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else {
    if (request.body) {
      // The size must be set before the copy is made: otherwise libcurl measures the body as a C
      // string and cuts it at its first zero byte.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
      curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body->c_str());
    }
    append(header_list, "Expect:");  // no waiting for an interim answer before the body
    // Setting a body makes the request a POST; this puts the wanted method's name in its place.
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  // libcurl keeps the pointer and does not copy the list. It is therefore set after the last
  // append, and the list lives in send() until the transfer is over.
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, header_list.get());

  route_transfer(easy, route);
}

HttpClient::HttpClient(std::unique_ptr<State> state) : state_(std::move(state)) {}
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;
HttpClient::~HttpClient() = default;

// libcurl and its TLS library are set up, and the handle made, at a client's first request: a
// launch whose files are all in place makes its clients but never pays for them.
Status HttpClient::State::prepare() {
  // The handle stays for the client's lifetime, so later requests find it ready and can reuse its
  // connections.
  if (easy != nullptr) return {};
  static std::once_flag global_init;
  // Shared by all clients: the global set-up runs once for the process, and its failure is
  // reported to each later request too.
  static CURLcode global_result = CURLE_OK;
  std::call_once(global_init, [] { global_result = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (global_result != CURLE_OK) {
    return fail("HTTP istemcisi kurulamadı", Error(curl_easy_strerror(global_result)));
  }
  easy = curl_easy_init();
  // easy stays null here, so the next request tries again to make a handle.
  if (easy == nullptr) return fail("HTTP istemcisi kurulamadı");
  return {};
}

// Makes no libcurl call, so a failed set-up shows up as the failure of the first request.
Result<HttpClient> HttpClient::create(HttpClientConfig config) {
  auto state = std::make_unique<State>();
  state->config = std::move(config);
  return HttpClient(std::move(state));
}

// Each turn of the loop is one hop. The method, headers and body start as the request's and change
// as redirects demand, while the request itself is left as it is.
Status HttpClient::send(const HttpRequest& request, ResponseHandler& handler) {
  if (auto prepared = state_->prepare(); !prepared) return prepared;
  // Holds every address so far, the current one last, so that the redirect policy can count hops
  // or spot a loop.
  std::vector<Url> visited{request.url};
  std::vector<std::pair<std::string, std::string>> headers = request.headers;
  std::string method = request.method;
  // configure() reads only the body from this request; pointing it at the empty one drops the body
  // for the hops that follow.
  const HttpRequest* with_body = &request;
  HttpRequest without_body;
  for (;;) {
    // A reference into the vector, which adding an address may move. That is why the next one is
    // pushed as the last step of the loop.
    const Url& url = visited.back();
    if (url.scheme() != "https") return std::unexpected(https_only_error(url));
    // Looked at before each hop, so a request cancelled earlier opens no connection.
    if (cancel_requested(request.cancel)) return std::unexpected(cancelled_error());

    Transfer transfer;
    transfer.easy = state_->easy;
    transfer.handler = &handler;
    transfer.cancel = request.cancel;
    transfer.address = url.without_secrets();
    if (state_->config.stall) transfer.pace.emplace(*state_->config.stall, &request.on_waiting);
    transfer.follow_redirects = state_->config.follow_redirects;
    transfer.response.url = url;
    Slist header_list;
    // Zeroed so that an empty text shows libcurl wrote no detail; its general text for the code is
    // used then.
    char error_buffer[CURL_ERROR_SIZE] = {};
    state_->configure(*with_body, url, headers, method, header_list, transfer, error_buffer);
    const CURLcode result = curl_easy_perform(state_->easy);

    // Looked at before libcurl's result, which for these cases is just a write error or an abort.
    if (transfer.stop) return std::unexpected(*transfer.stop);
    if (transfer.stopped_quietly) return {};
    // A write error after a redirect comes from on_write turning away the body, and is expected. A
    // redirect that failed in any other way is still an error.
    if (result != CURLE_OK && !(transfer.redirect && result == CURLE_WRITE_ERROR)) {
      long os_error = 0;
      curl_easy_getinfo(state_->easy, CURLINFO_OS_ERRNO, &os_error);
      std::string detail = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(result);
      return std::unexpected(transfer_error(result, static_cast<int>(os_error), transfer.address, std::move(detail)));
    }
    if (!transfer.redirect) {
      if (!transfer.deliver()) return std::unexpected(*transfer.stop);
      return {};
    }

    // The header has a value here, since `redirect` is set only when there is a Location. A
    // relative one is resolved against the current hop's address.
    auto next = url.resolve(*transfer.response.header("location"));
    if (!next) return fail(fmt::format("Yönlendirme izlenemedi ({})", url.without_secrets()), next.error());
    if (next->scheme() != "https") {
      return fail(fmt::format("Yönlendirme izlenemedi ({})", url.without_secrets()), https_only_error(*next));
    }
    // A client that follows redirects but has no policy refuses each one; with follow_redirects
    // off, the handler would have received the 3xx as its answer.
    if (!state_->config.redirect_policy) {
      return fail(fmt::format("Yönlendirme izlenemedi ({})", url.without_secrets()), Error("bu istemci yönlendirme izlemez"));
    }
    if (auto allowed = state_->config.redirect_policy(*next, visited); !allowed) {
      return fail(fmt::format("Yönlendirme izlenemedi ({})", url.without_secrets()), allowed.error());
    }
    // Credentials meant for one host never travel to another.
    if (next->host() != url.host()) {
      // Removed from the running list for good: a later hop back to the first host does not get
      // them again.
      std::erase_if(headers, [](const auto& header) {
        return std::ranges::find(kCrossHostSensitiveHeaders, ascii_lower(header.first)) != kCrossHostSensitiveHeaders.end();
      });
    }
    const int status = transfer.response.status;
    // A POST answered with 302 goes on as a GET without a body, and 303 does this to any method. A
    // POST answered with 307, or a PUT with 301, is repeated with its method and body.
    if (status == 303 || ((status == 301 || status == 302) && method == "POST")) {
      method = "GET";
      with_body = &without_body;
    }
    visited.push_back(std::move(*next));
  }
}

Result<HttpBody> HttpClient::fetch(const HttpRequest& request, std::size_t max_body_bytes) {
  auto body = receive(request, max_body_bytes);
  // A 4xx or 5xx answer becomes an error and its body is dropped; a caller that needs that body
  // uses receive().
  if (body && is_error_status(body->response.status)) return std::unexpected(http_status_error(body->response));
  return body;
}

Result<HttpBody> HttpClient::receive(const HttpRequest& request, std::size_t max_body_bytes) {
  BodyCollector collector(max_body_bytes);
  // When the transfer fails midway, the part of the body already gathered is discarded.
  if (auto sent = send(request, collector); !sent) return std::unexpected(sent.error());
  return collector.take();
}

void add_header_line(HttpResponse& response, std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  // "Content-Length: 42\r\n" is stored as "content-length" and "42". Names are lowered here so
  // that header() can compare them directly.
  std::string name = ascii_lower(line.substr(0, colon));
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() &&
         (value.back() == '\r' || value.back() == '\n' || value.back() == ' ' || value.back() == '\t')) {
    value.remove_suffix(1);
  }
  // A repeated header is kept as a further entry in order of arrival; header() returns the first.
  response.headers.emplace_back(std::move(name), std::string(value));
}

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  const std::string wanted = ascii_lower(name);
  for (const auto& [key, value] : headers) {
    if (key == wanted) return value;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> HttpResponse::content_length() const {
  const auto value = header("content-length");
  if (!value || value->empty()) return std::nullopt;
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), length);
  // The whole value must be one number that fits 64 bits: "42" gives 42, while "42, 42", "-1" or a
  // number too large gives none, as if the header were absent.
  if (error != std::errc() || end != value->data() + value->size()) return std::nullopt;
  return length;
}

bool is_error_status(int status) { return status >= 400 && status <= 599; }

Error http_status_error(const HttpResponse& response) {
  std::string status = std::to_string(response.status);
  // A status without a known phrase is shown by its number alone.
  if (const std::string_view reason = http_reason_phrase(response.status); !reason.empty()) {
    status += " ";
    status += reason;
  }
  return Error(fmt::format("Sunucu HTTP {} yanıtı verdi ({})", status, response.url.without_secrets()));
}

std::string http_status_text(int status) {
  const std::string_view reason = http_reason_phrase(status);
  // Unlike http_status_error, this fills the gap with a text: 404 gives "404 Not Found", 599 gives
  // "599 <unknown status code>".
  return std::to_string(status) + " " + std::string(reason.empty() ? "<unknown status code>" : reason);
}

}  // namespace zenvar
