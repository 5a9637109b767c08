#pragma once

// A scripted HTTPS server on 127.0.0.1 that answers under the real service host names, so the
// launcher's clients run unchanged against it: the HTTP client is pointed at it through its test
// hooks (libcurl's CONNECT_TO and an extra CA file), and one server answers for every host.
//
//   FakeHttpsServer server;
//   ScopedHttpTestHooks hooks(server);
//   server.on("api.modrinth.com", "/v2/project/sodium",
//             Answer{.headers = {{"Content-Type", "application/json"}}, .body = R"({"id":"AANobbMI"})"});
//   server.on("cdn.modrinth.com", "/data/big.jar", Answer{.body = Body::pattern(256 << 20), .ranges = Ranges::Honour});
//   ... run the code under test against https://api.modrinth.com/... ...
//   EXPECT_EQ(server.requests().size(), 1u);
//
// Every connection carries exactly one request and is closed after its answer (the answer says
// "Connection: close"), so a body that is cut short or a Content-Length that lies is seen by the
// client at once.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/http_client.h"
#include "support/test_certificates.h"

namespace zenvar::testing {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One request as the server received it.
struct RecordedRequest {
  std::string method;
  std::string host;   // from the Host header, lower case, without a port
  std::string path;   // as sent, percent escapes kept
  std::string query;  // what followed `?`, as sent; empty when there was none
  HeaderList headers;  // as sent, ordered by name (ASCII case ignored)
  std::string body;    // raw, multipart bodies included

  // The first header of that name (ASCII case ignored).
  std::optional<std::string> header(std::string_view name) const;
};

// The reproducible bytes of a generated body: byte `offset` of the pattern with this seed.
// Differs between neighbouring offsets and seeds, so a body resumed at the wrong place, or
// another file's bytes, never matches.
std::string pattern_bytes(std::uint64_t offset, std::size_t length, std::uint64_t seed = 0);
// The lower-case hexadecimal digest ("sha1", "sha256", "sha512" or "md5") of the first `size`
// bytes of the pattern, computed independently of the launcher's digest code.
std::string pattern_digest(std::string_view algorithm, std::uint64_t size, std::uint64_t seed = 0);
// A text with its ASCII letters in upper case: a digest as some servers write it.
std::string ascii_upper(std::string text);

// The body of an answer: a text, or `size` bytes of the pattern, made piece by piece as they
// are sent (so hundreds of MiB are served without being held in memory). Copies share the text.
class Body {
 public:
  Body() = default;
  Body(std::string text);  // NOLINT(google-explicit-constructor): `.body = "..."` in answers
  Body(const char* text);  // NOLINT(google-explicit-constructor)
  static Body pattern(std::uint64_t size, std::uint64_t seed = 0);

  std::uint64_t size() const { return size_; }
  // The bytes from `offset` on, at most `length` of them.
  std::string read(std::uint64_t offset, std::size_t length) const;
  // The part of the body from `offset` on, at most `length` bytes.
  Body part(std::uint64_t offset, std::uint64_t length) const;

 private:
  std::shared_ptr<const std::string> text_;
  std::uint64_t start_ = 0;  // where this body begins in the text or the pattern
  std::uint64_t size_ = 0;
  std::uint64_t seed_ = 0;
};

// How the end of a body is told to the client.
enum class Framing {
  Length,   // a Content-Length of the body's real size, unless the answer's headers give one
  Chunked,  // Transfer-Encoding: chunked (no Content-Length is added)
  Close,    // no length at all: the body ends when the connection closes
};

// What an answer with status 200 does with a request's `Range: bytes=N-` or `bytes=N-M`.
enum class Ranges {
  Ignore,  // the whole body with 200, as if there were no Range header
  Honour,  // 206 with the requested part and `Content-Range: bytes N-M/size`; a start at or past
           // the end gets 416 with `Content-Range: bytes */size`; any other form of Range
           // (several ranges, a suffix) is ignored
  Refuse,  // 416 with `Content-Range: bytes */size` for any Range header
};

// One scripted answer. Its headers are sent exactly as given (so a Content-Length or
// Content-Type may lie); the server adds only a Content-Length (see Framing), the connection
// headers, and `Content-Type: text/plain` to a body that names no type. The server never
// compresses an answer, whatever the request's Accept-Encoding.
struct Answer {
  int status = 200;
  HeaderList headers;
  Body body;
  Framing framing = Framing::Length;
  Ranges ranges = Ranges::Ignore;
  // A slow answer: `delay` passes before the status line is sent; the body then goes out in
  // pieces of `piece_size` bytes with `pause` between them. A stopping server ends every wait
  // at once: a delayed answer becomes 503 without a body, a paused body is cut short.
  std::chrono::milliseconds delay{0};
  std::size_t piece_size = 64 * 1024;
  std::chrono::milliseconds pause{0};
  // Passes after the status line and headers have gone out, before the first piece of the body:
  // a client that refuses the answer by its headers has gone by then (a stopping server ends
  // the wait too, and then sends none of the body).
  std::chrono::milliseconds body_delay{0};
};

// A redirect with that status and Location (absolute or relative, sent as given).
Answer redirect_to(int status, std::string location);
// A JSON answer with that status and body.
Answer json_answer(std::string body, int status = 200);

class FakeHttpsServer {
 public:
  using Handler = std::function<Answer(const RecordedRequest&)>;

  // Listens on 127.0.0.1 on a free port, with the process's shared certificates or a set of
  // the test's own. Throws std::runtime_error when it cannot start.
  FakeHttpsServer();
  explicit FakeHttpsServer(std::shared_ptr<const TestCertificates> certificates);
  // Stops the server: waits end at once, and the threads are joined.
  ~FakeHttpsServer();
  FakeHttpsServer(const FakeHttpsServer&) = delete;
  FakeHttpsServer& operator=(const FakeHttpsServer&) = delete;

  // Routes, for any method. A route is matched by the request's host (without port) and path,
  // both exactly; when the route's path holds a `?`, the path and query must both match it
  // exactly, and such a route is tried before the one without a query. A later route for the
  // same place replaces the earlier one. A request that no route matches gets 404 with the body
  // "no route"; it is recorded like every other. Only what the HTTP library refuses before any
  // route runs is neither answered by a route nor recorded: a malformed request line (a target
  // with two `?` among them) gets 400, a Range header it cannot parse gets 416.
  void on(std::string_view host, std::string_view path, Answer answer);
  // A free handler; it may run on several server threads at once.
  void on(std::string_view host, std::string_view path, Handler handler);

  // Every request received so far, in the order the server took them in (each is recorded
  // before its answer is made).
  std::vector<RecordedRequest> requests() const;
  // How many bytes of answer bodies the server has sent so far, all answers together (what the
  // connection took, whether or not the client read it).
  std::uint64_t body_bytes_sent() const;

  // Ends every thread of the server, keeping its port (no other socket is given it meanwhile),
  // its routes and its requests; `resume` serves again (a serving server it leaves as it is).
  // A test forks only while its server is paused: a child forked beside a running thread may
  // find a lock that thread held taken for ever. A forked child may resume its own copy while
  // the parent's stays paused; what that copy answers is recorded in the child only.
  void pause();
  void resume();

  // Holds every request to the host, before it is answered, while the file exists: a test lets a
  // download through at a moment of its choosing, not after a time. A stopping server lets them go.
  void hold_while(std::string host, std::filesystem::path file);

  int port() const { return port_; }
  // "host:443:127.0.0.1:<port>" for every host of the certificate set.
  std::vector<std::string> connect_to() const;
  const std::filesystem::path& ca_file() const { return certificates_->ca_file(); }
  const TestCertificates& certificates() const { return *certificates_; }

 private:
  struct State;
  // Listens on `port_` and waits until the server accepts connections.
  void listen();

  std::shared_ptr<const TestCertificates> certificates_;
  std::unique_ptr<State> state_;
  int port_ = 0;
};

// Points every HTTP client of the launcher at the server (its CONNECT_TO entries and CA file)
// for the guard's lifetime, and removes the hooks again at its end.
class ScopedHttpTestHooks {
 public:
  explicit ScopedHttpTestHooks(const FakeHttpsServer& server);
  // The same with the CONNECT_TO entries and the CA file given (a server of another kind, a CA
  // that is not the server's).
  ScopedHttpTestHooks(std::vector<std::string> connect_to, const std::filesystem::path& ca_file);
  ~ScopedHttpTestHooks();
  ScopedHttpTestHooks(const ScopedHttpTestHooks&) = delete;
  ScopedHttpTestHooks& operator=(const ScopedHttpTestHooks&) = delete;
};

// Gives every download client of the launcher this stall bound (transfer_stall) for the guard's
// lifetime, so that a test of a stalled transfer waits a moment, not the launcher's half minute;
// at its end the launcher's own bound is back.
class ScopedTransferStall {
 public:
  explicit ScopedTransferStall(StallBound bound);
  ~ScopedTransferStall();
  ScopedTransferStall(const ScopedTransferStall&) = delete;
  ScopedTransferStall& operator=(const ScopedTransferStall&) = delete;
};

}  // namespace zenvar::testing
