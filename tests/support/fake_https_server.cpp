/*
 * Answers HTTPS requests on a loopback port with scripted routes and keeps a log of what arrived.
 * For each request a pre-routing handler records the head into a thread-local; the method handler
 * on the same thread then passes it to `State::answer`, which logs it, waits out a hold, picks a
 * route, applies the Range header and streams the body in pieces. `mutex` guards the routes, holds
 * and log, while `stop_mutex` guards the flag that cuts every wait short. A stop sets that flag
 * before it joins the server thread, and a resume must clear it before listening again.
 */
#include "support/fake_https_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "foundation/http_client.h"
#include "foundation/http_test_hooks.h"

namespace zenvar::testing {
namespace {

// Every path, new lines (from decoded escapes) included.
constexpr const char* kAnyPath = R"([\s\S]*)";
// Server threads per fake: enough for a test's parallel downloads and slow bodies at once.
constexpr std::size_t kServerThreads = 16;

// The lambda takes `unsigned char` because `std::tolower` is undefined for negative values, which
// a plain `char` above 127 can be. Texts of different lengths compare unequal.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

bool has_header(const HeaderList& headers, std::string_view name) {
  return std::ranges::any_of(headers, [&](const auto& header) { return equal_ignoring_case(header.first, name); });
}

std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The host of a Host header: the port dropped (an IPv6 address keeps its brackets), lower case.
std::string host_without_port(std::string_view host) {
  // A colon starts a port only when it follows the closing bracket: `[::1]:443` becomes `[::1]`,
  // while in `[::1]` the last colon lies before the bracket and nothing is cut.
  const std::size_t colon = host.rfind(':');
  const std::size_t bracket = host.rfind(']');
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    host = host.substr(0, colon);
  }
  return lower(std::string(host));
}

// Each step can be inverted modulo 2^64 (an addition, xors with a shift, odd multipliers), so
// different inputs give different words. The pattern relies on this to tell neighbouring blocks
// and seeds apart.
std::uint64_t mix(std::uint64_t x) {  // splitmix64's finaliser
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// A socket bound to a free port of 127.0.0.1 with SO_REUSEPORT, never listening.
struct KeptPort {
  int socket;
  int port;
};

// The port in the address stays 0, so the system picks a free one and `getsockname` reads it back.
// The caller owns the returned socket and must close it.
KeptPort keep_loopback_port() {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) throw std::runtime_error("fake HTTPS server: no socket for its port");
  const int yes = 1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The order matters: SO_REUSEPORT must be set before the bind, or the listening socket could not
  // share the port later.
  if (::setsockopt(socket, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes) != 0 ||
      ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(socket);
    throw std::runtime_error("fake HTTPS server: no free port on 127.0.0.1");
  }
  return {socket, ntohs(address.sin_port)};
}

// Accepts digits only, and the whole text must be consumed. An empty text, a sign, trailing
// characters or a value beyond 64 bits gives nothing.
std::optional<std::uint64_t> parse_number(std::string_view digits) {
  std::uint64_t value = 0;
  if (digits.empty()) return std::nullopt;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

struct ByteRange {
  std::uint64_t first;
  std::optional<std::uint64_t> last;
};

// `bytes=N-` or `bytes=N-M` with N <= M; any other form gives nothing.
std::optional<ByteRange> parse_range(std::string_view value) {
  constexpr std::string_view prefix = "bytes=";
  if (!value.starts_with(prefix)) return std::nullopt;
  value.remove_prefix(prefix.size());
  // Splitting at the first dash rejects the other forms through `parse_number`: `bytes=-5` leaves
  // an empty first number, and `bytes=0-1,4-5` leaves `1,4-5` as the last one.
  const std::size_t dash = value.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto first = parse_number(value.substr(0, dash));
  if (!first) return std::nullopt;
  const std::string_view rest = value.substr(dash + 1);
  if (rest.empty()) return ByteRange{*first, std::nullopt};
  const auto last = parse_number(rest);
  if (!last || *last < *first) return std::nullopt;
  return ByteRange{*first, *last};
}

// Turns a 200 answer into the answer to the request's Range header, as the answer's mode says.
void apply_ranges(Answer& answer, const RecordedRequest& request) {
  // Only a 200 is rewritten, so a scripted redirect or error goes out as given even when the
  // request has a Range header.
  if (answer.status != 200 || answer.ranges == Ranges::Ignore) return;
  const std::optional<std::string> header = request.header("Range");
  if (!header) return;
  const std::uint64_t size = answer.body.size();
  const std::optional<ByteRange> range = parse_range(*header);
  // Refuse applies even to a Range that does not parse. With an empty body every start is at or
  // past the end, so that case leaves here too and `size - 1` below cannot wrap around.
  if (answer.ranges == Ranges::Refuse || (range && range->first >= size)) {
    answer.status = 416;
    answer.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
    answer.body = Body();
    return;
  }
  if (!range) return;
  // Both ends are inclusive, and an end past the body is pulled back. For a body of 10 bytes,
  // `bytes=4-99` gives last = 9, `Content-Range: bytes 4-9/10` and a part of 9 - 4 + 1 = 6 bytes.
  const std::uint64_t last = std::min(range->last.value_or(size - 1), size - 1);
  answer.status = 206;
  answer.headers.emplace_back("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                                   std::to_string(last) + "/" + std::to_string(size));
  answer.body = answer.body.part(range->first, last - range->first + 1);
}

// The request as received, without its body (which is read after the routing starts).
RecordedRequest record_head(const httplib::Request& request) {
  RecordedRequest recorded;
  recorded.method = request.method;
  recorded.host = host_without_port(request.get_header_value("Host"));
  const std::size_t question = request.target.find('?');
  // Without a `?` the position is `npos`, and `substr` then takes the whole target as the path.
  recorded.path = request.target.substr(0, question);
  if (question != std::string::npos) recorded.query = request.target.substr(question + 1);
  recorded.headers.assign(request.headers.begin(), request.headers.end());
  return recorded;
}

// The request whose routing runs on this thread, recorded before the library could change it.
thread_local RecordedRequest pending_request;

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equal_ignoring_case(key, name)) return value;
  }
  return std::nullopt;
}

// Each block of 8 bytes comes from one mixed word, so any offset can be computed without the bytes
// before it. Offset 10 with length 3 lies in block 1 and takes bytes 2, 3 and 4 of that block's
// word. Pieces read separately therefore join into the same bytes as one long read.
std::string pattern_bytes(std::uint64_t offset, std::size_t length, std::uint64_t seed) {
  const std::uint64_t key = mix(seed);
  std::string bytes(length, '\0');
  std::uint64_t block = offset / 8;
  std::uint64_t word = mix(block + key);
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint64_t position = offset + i;
    if (position / 8 != block) {
      block = position / 8;
      word = mix(block + key);
    }
    // Shifting takes the lowest byte of the word first, whatever the machine's byte order, so the
    // pattern is the same everywhere.
    bytes[i] = static_cast<char>(word >> (8 * (position % 8)));
  }
  return bytes;
}

std::string ascii_upper(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::string pattern_digest(std::string_view algorithm, std::uint64_t size, std::uint64_t seed) {
  const EVP_MD* md = EVP_get_digestbyname(std::string(algorithm).c_str());
  if (md == nullptr) throw std::invalid_argument("unknown digest " + std::string(algorithm));
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), md, nullptr) != 1) throw std::runtime_error("digest init");
  constexpr std::size_t kPiece = 1 << 20;
  for (std::uint64_t offset = 0; offset < size; offset += kPiece) {
    const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size - offset));
    const std::string piece = pattern_bytes(offset, length, seed);
    EVP_DigestUpdate(context.get(), piece.data(), piece.size());
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context.get(), digest.data(), &length);
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    // The high half of the byte goes first: 0x3f becomes `3f`.
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0xf];
  }
  return text;
}

// `size_` is read from `text_`, not from the moved parameter; this works because `text_` is
// declared, and so initialised, first.
Body::Body(std::string text)
    : text_(std::make_shared<const std::string>(std::move(text))), size_(text_->size()) {}

Body::Body(const char* text) : Body(std::string(text)) {}

// Leaves `text_` null, which is how `read` knows to generate the bytes instead of copying them.
Body Body::pattern(std::uint64_t size, std::uint64_t seed) {
  Body body;
  body.size_ = size;
  body.seed_ = seed;
  return body;
}

// `offset` counts from the start of this body; `start_` shifts it into the underlying text or
// pattern. A read at or past the end gives an empty string, and one that crosses the end is
// shortened.
std::string Body::read(std::uint64_t offset, std::size_t length) const {
  if (offset >= size_) return {};
  const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset));
  if (text_) return text_->substr(static_cast<std::size_t>(start_ + offset), count);
  return pattern_bytes(start_ + offset, count, seed_);
}

// Parts can be taken of parts, since the starts add up: `part(100, 50)` followed by `part(10,
// 100)` starts at 110 and holds the 40 bytes left. Clamping `offset` first keeps `size_ - offset`
// from wrapping, so a start past the end gives an empty body.
Body Body::part(std::uint64_t offset, std::uint64_t length) const {
  Body part = *this;
  offset = std::min(offset, size_);
  part.start_ = start_ + offset;
  part.size_ = std::min(length, size_ - offset);
  return part;
}

Answer redirect_to(int status, std::string location) {
  return Answer{.status = status, .headers = {{"Location", std::move(location)}}};
}

Answer json_answer(std::string body, int status) {
  return Answer{.status = status, .headers = {{"Content-Type", "application/json"}}, .body = std::move(body)};
}

// What the server threads share, kept on the heap so that the pointers held by the handlers and
// the listening thread stay valid. The thread must have been joined through `stop` before this is
// destroyed, as destroying a joinable `std::thread` ends the process.
struct FakeHttpsServer::State {
  explicit State(const TestCertificates& certificates)
      : server(certificates.server_certificate(), certificates.server_key()) {}
  ~State() {
    if (port_keeper >= 0) ::close(port_keeper);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // Waits unless the server stops first; false when it is stopping.
  bool wait(std::chrono::milliseconds duration) {
    std::unique_lock lock(stop_mutex);
    // `wait_for` checks the predicate before sleeping, so a stop that came before this call is
    // noticed at once and not slept through.
    return !stop_changed.wait_for(lock, duration, [this] { return stopping; });
  }

  bool is_stopping() {
    std::lock_guard lock(stop_mutex);
    return stopping;
  }

  // The flag is set and announced first so that handlers waiting in a delay, pause or hold return;
  // otherwise the join would have to sit out their waits. A second call is harmless to the thread,
  // since it is joined only while joinable.
  void stop() {
    {
      std::lock_guard lock(stop_mutex);
      stopping = true;
    }
    stop_changed.notify_all();
    server.stop();
    if (thread.joinable()) thread.join();
  }

  // Needed before serving again after a stop: with the flag still set, delayed answers would turn
  // into 503 and bodies would be cut before their first piece.
  void allow_waits() {
    std::lock_guard lock(stop_mutex);
    stopping = false;
  }

  // Waits while a hold of the host's file exists (or until the server stops).
  void hold(const std::string& host) {
    std::optional<std::filesystem::path> file;
    {
      // The path is copied under the lock and polled without it, so a held request does not block
      // other requests, new routes or a look at the log.
      std::lock_guard lock(mutex);
      if (const auto held = holds.find(host); held != holds.end()) file = held->second;
    }
    if (!file) return;
    std::error_code error;
    // The overload with an error code does not throw; if the file cannot be examined, it reports
    // false and the hold ends.
    while (std::filesystem::exists(*file, error) && wait(std::chrono::milliseconds(20))) {
    }
  }

  // Returns a copy of the handler, so it runs after the lock is released: a slow handler blocks
  // nobody, and a route may be replaced while its old handler still runs.
  Handler find_route(const RecordedRequest& request) const {
    std::lock_guard lock(mutex);
    if (!request.query.empty()) {
      const auto found = routes.find({request.host, request.path + "?" + request.query});
      if (found != routes.end()) return found->second;
    }
    const auto found = routes.find({request.host, request.path});
    return found != routes.end() ? found->second : Handler();
  }

  // The order of the steps is visible to tests: a request is logged before it is held, so a test
  // can see that it has arrived, and the route is looked up after the hold, so a route set
  // meanwhile is the one used.
  void answer(const httplib::Request& request, httplib::Response& response) {
    // The pre-routing handler filled this on the same thread, before the body was read; the body
    // is added here.
    RecordedRequest recorded = std::move(pending_request);
    recorded.body = request.body;
    {
      std::lock_guard lock(mutex);
      log.push_back(recorded);
    }
    hold(recorded.host);
    const Handler handler = find_route(recorded);
    Answer answer = handler ? handler(recorded) : Answer{.status = 404, .body = "no route"};
    apply_ranges(answer, recorded);
    if (answer.delay.count() > 0 && !wait(answer.delay)) {
      response.status = 503;
      return;
    }
    send(std::move(answer), response);
  }

  // Sets up status, headers and a provider that the library calls after this function has
  // returned. For that reason the provider captures its values by copy and not by reference.
  void send(Answer answer, httplib::Response& response) {
    response.status = answer.status;
    const Body body = answer.body;
    // A piece size of 0 would write nothing and leave the offset where it was, so the body would
    // never end.
    const std::size_t piece_size = std::max<std::size_t>(answer.piece_size, 1);
    const std::chrono::milliseconds pause = answer.pause;
    const std::chrono::milliseconds body_delay = answer.body_delay;
    auto provider = [this, body, piece_size, pause, body_delay](std::size_t offset, httplib::DataSink& sink) {
      // Reached at once for an empty chunked body, which thus ends without waiting for
      // `body_delay`. An empty body with other framing gets no provider.
      if (offset >= body.size()) {
        sink.done();
        return true;
      }
      if (offset == 0 && body_delay.count() > 0 && !wait(body_delay)) return false;
      if (offset > 0 && pause.count() > 0 && !wait(pause)) return false;
      // Covers bodies without any pause, which would otherwise run to their end while the server
      // is stopping. Returning false breaks off the transfer.
      if (is_stopping()) return false;
      const std::string piece = body.read(offset, piece_size);
      if (!sink.write(piece.data(), piece.size())) return false;
      body_bytes += piece.size();
      return true;
    };
    // The providers "without length" leave every framing header to us (and never compress).
    if (answer.framing == Framing::Chunked) {
      response.set_chunked_content_provider("", provider);
    } else if (body.size() > 0) {
      response.set_content_provider("", provider);
    }
    // A Content-Length scripted in the answer wins, even a wrong one. An empty body gets
    // `Content-Length: 0`.
    if (answer.framing == Framing::Length && !has_header(answer.headers, "Content-Length")) {
      answer.headers.emplace_back("Content-Length", std::to_string(body.size()));
    }
    // Must come after the provider is set, because the setters put a Content-Type of their own
    // among the headers. Names that repeat in the answer are all kept.
    response.headers.clear();
    for (auto& [name, value] : answer.headers) response.headers.emplace(std::move(name), std::move(value));
  }

  httplib::SSLServer server;
  std::thread thread;
  // Bound to the server's port and never listening, for the server's whole life: while the
  // server is paused, the system hands the port to no other socket (neither a bind to any port
  // nor an outgoing connection takes a port that a socket is bound to). The listening socket
  // shares it through SO_REUSEPORT, which the HTTP library sets on every socket it listens on.
  int port_keeper = -1;

  // Guards `routes`, `holds` and `log`. It is not held while a handler runs or a request waits.
  mutable std::mutex mutex;
  // Keyed by lower-case host and by path, with `?` and the query appended when the route has one.
  std::map<std::pair<std::string, std::string>, Handler> routes;
  std::map<std::string, std::filesystem::path> holds;
  std::vector<RecordedRequest> log;
  std::atomic<std::uint64_t> body_bytes{0};

  // Separate from `mutex`, so that waiting for a stop never contends with routing or logging.
  std::mutex stop_mutex;
  std::condition_variable stop_changed;
  bool stopping = false;
};

FakeHttpsServer::FakeHttpsServer() : FakeHttpsServer(TestCertificates::shared()) {}

// `certificates_` is declared before `state_`, so it is already set when the State is built from
// it.
FakeHttpsServer::FakeHttpsServer(std::shared_ptr<const TestCertificates> certificates)
    : certificates_(std::move(certificates)), state_(std::make_unique<State>(*certificates_)) {
  httplib::SSLServer& server = state_->server;
  if (!server.is_valid()) throw std::runtime_error("fake HTTPS server: the TLS context could not be set up");
  // The library takes ownership of the pool and asks for a new one each time it starts listening,
  // so a resumed server gets fresh threads.
  server.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  server.set_keep_alive_max_count(1);
  // Runs before the body is read. The request is recorded as it came; then the library is kept
  // from doing what a scripted answer must decide itself: parsing a multipart body (the raw
  // body is wanted), compressing an answer, and applying a Range header.
  server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
    // Recorded before the edits below, so the log shows the original Content-Type, Accept-Encoding
    // and Range.
    pending_request = record_head(request);
    // The library's request object is not const; it only hands it out as const.
    auto& editable = const_cast<httplib::Request&>(request);
    if (editable.is_multipart_form_data()) {
      editable.headers.erase("Content-Type");
      editable.headers.emplace("Content-Type", "application/octet-stream");
    }
    editable.headers.erase("Accept-Encoding");
    editable.ranges.clear();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  auto handle = [state = state_.get()](const httplib::Request& request, httplib::Response& response) {
    state->answer(request, response);
  };
  server.Get(kAnyPath, handle);
  server.Post(kAnyPath, handle);
  server.Put(kAnyPath, handle);
  server.Patch(kAnyPath, handle);
  server.Delete(kAnyPath, handle);
  server.Options(kAnyPath, handle);

  const KeptPort kept = keep_loopback_port();
  // Stored before `listen` runs, so that the State closes the socket even if listening fails and
  // the constructor throws.
  state_->port_keeper = kept.socket;
  port_ = kept.port;
  listen();
}

FakeHttpsServer::~FakeHttpsServer() { state_->stop(); }

// Binds on the calling thread, so a failure is thrown to the caller, and only then starts the
// thread that accepts connections. It needs `port_` to be set and no earlier thread still
// joinable.
void FakeHttpsServer::listen() {
  httplib::SSLServer& server = state_->server;
  if (!server.bind_to_port("127.0.0.1", port_)) {
    throw std::runtime_error("fake HTTPS server: cannot listen on 127.0.0.1");
  }
  state_->thread = std::thread([&server] { server.listen_after_bind(); });
  // stop() does nothing to a server that has not started listening, so wait for it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server.is_running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      state_->stop();
      throw std::runtime_error("fake HTTPS server: did not start listening");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void FakeHttpsServer::pause() { state_->stop(); }

void FakeHttpsServer::resume() {
  if (state_->thread.joinable()) return;  // serving already
  // Done before listening, so that no new request meets the old stop flag.
  state_->allow_waits();
  listen();
}

// A later call for the same host replaces its file. The entry itself stays: deleting the file
// releases the requests, and creating it again holds new ones.
void FakeHttpsServer::hold_while(std::string host, std::filesystem::path file) {
  std::lock_guard lock(state_->mutex);
  state_->holds[std::move(host)] = std::move(file);
}

void FakeHttpsServer::on(std::string_view host, std::string_view path, Answer answer) {
  // Each request gets its own copy, because range handling and sending change the answer. Copying
  // is cheap for the body, whose text is shared.
  on(host, path, [answer = std::move(answer)](const RecordedRequest&) { return answer; });
}

void FakeHttpsServer::on(std::string_view host, std::string_view path, Handler handler) {
  std::lock_guard lock(state_->mutex);
  // The host is lowered to match the recorded one; the path keeps its case.
  state_->routes[{lower(std::string(host)), std::string(path)}] = std::move(handler);
}

std::vector<RecordedRequest> FakeHttpsServer::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->log;
}

std::uint64_t FakeHttpsServer::body_bytes_sent() const { return state_->body_bytes.load(); }

std::vector<std::string> FakeHttpsServer::connect_to() const {
  std::vector<std::string> entries;
  for (const std::string& host : certificates_->hosts()) {
    entries.push_back(host + ":443:127.0.0.1:" + std::to_string(port_));
  }
  return entries;
}

// The entries hold the port number itself, which stays right across pause and resume because the
// server keeps its port.
ScopedHttpTestHooks::ScopedHttpTestHooks(const FakeHttpsServer& server) {
  set_http_test_hooks(HttpTestHooks{.connect_to = server.connect_to(), .ca_file = server.ca_file().string()});
}

ScopedHttpTestHooks::ScopedHttpTestHooks(std::vector<std::string> connect_to, const std::filesystem::path& ca_file) {
  set_http_test_hooks(HttpTestHooks{.connect_to = std::move(connect_to), .ca_file = ca_file.string()});
}

// Clears the hooks and does not bring back earlier ones, so of two overlapping guards the first to
// end removes the hooks of both.
ScopedHttpTestHooks::~ScopedHttpTestHooks() { set_http_test_hooks(std::nullopt); }

ScopedTransferStall::ScopedTransferStall(StallBound bound) { set_transfer_stall_for_tests(bound); }

// Clears the bound in the same way, without restoring one set by an outer guard.
ScopedTransferStall::~ScopedTransferStall() { set_transfer_stall_for_tests(std::nullopt); }

}  // namespace zenvar::testing
