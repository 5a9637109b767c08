#include "support/fake_https_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <cerrno>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "support/single_threaded_fork.h"

namespace zenvar::testing {
namespace {

using namespace std::chrono_literals;

// A client of the kit's own choosing (not the launcher's), trusting only the test CA and
// resolving `host` to the fake server.
std::unique_ptr<httplib::SSLClient> client_for(const FakeHttpsServer& server, const std::string& host) {
  auto client = std::make_unique<httplib::SSLClient>(host, server.port());
  // Only the address is replaced. The TLS handshake, the certificate check and the Host header
  // still use `host`, so routes match by name without any DNS lookup.
  client->set_hostname_addr_map({{host, "127.0.0.1"}});
  client->set_ca_cert_path(server.ca_file().c_str());
  client->enable_server_certificate_verification(true);
  // A server that goes silent turns into a failed read after 10 seconds instead of a test that
  // hangs.
  client->set_read_timeout(10, 0);
  return client;
}

TEST(FakeHttpsServer, RoutesByHostPathAndOptionalQuery) {
  FakeHttpsServer server;
  server.on("api.modrinth.com", "/v2/project/sodium",
            Answer{.headers = {{"Content-Type", "application/json"}, {"X-Ratelimit-Remaining", "299"}},
                   .body = R"({"id":"AANobbMI"})"});
  // A route with a query answers that exact query and the one without takes the others:
  // query=fabric gives "with query", while query=quilt and no query at all give "any query".
  server.on("api.modrinth.com", "/v2/search?query=fabric", Answer{.body = "with query"});
  server.on("api.modrinth.com", "/v2/search", Answer{.body = "any query"});
  // The host is registered in mixed case and requested in lower case, so host names must match
  // without regard to case. The answer is built from the request when it arrives.
  server.on("API.Modrinth.com", "/v2/echo", [](const RecordedRequest& request) {
    return Answer{.status = 202, .body = request.method + " " + request.query};
  });

  const auto client = client_for(server, "api.modrinth.com");
  auto project = client->Get("/v2/project/sodium");
  // A result is false only when no usable response came; a 404 still counts as true. It has to be
  // an ASSERT because the lines below dereference the result.
  ASSERT_TRUE(project) << httplib::to_string(project.error());
  EXPECT_EQ(project->status, 200);
  EXPECT_EQ(project->body, R"({"id":"AANobbMI"})");
  EXPECT_EQ(project->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(project->get_header_value("X-Ratelimit-Remaining"), "299");
  // The script sets no length, so the server works it out: 2 braces, 4 bytes for the quoted key, 1
  // colon and 10 for the quoted value make 17.
  EXPECT_EQ(project->get_header_value("Content-Length"), "17");
  EXPECT_EQ(project->get_header_value("Connection"), "close");

  struct Case {
    const char* target;
    int status;
    const char* body;
  };
  // The query reaches the handler undecoded (%20 stays as it is). Paths are compared exactly: a
  // trailing slash or a capital V makes another path, which has no route.
  const Case cases[] = {
      {"/v2/search?query=fabric", 200, "with query"},
      {"/v2/search?query=quilt", 200, "any query"},
      {"/v2/search", 200, "any query"},
      {"/v2/echo?a=1&b=%20", 202, "GET a=1&b=%20"},
      {"/v2/project/sodium/", 404, "no route"},
      {"/V2/project/sodium", 404, "no route"},
  };
  for (const Case& c : cases) {
    auto answer = client->Get(c.target);
    ASSERT_TRUE(answer) << c.target << ": " << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, c.status) << c.target;
    EXPECT_EQ(answer->body, c.body) << c.target;
  }

  // The same path on another served host has no route.
  auto other_host = client_for(server, "cdn.modrinth.com")->Get("/v2/project/sodium");
  ASSERT_TRUE(other_host) << httplib::to_string(other_host.error());
  EXPECT_EQ(other_host->status, 404);
}

TEST(FakeHttpsServer, GeneratedBodyAnswersRangesAsScripted) {
  constexpr std::uint64_t kSize = (1 << 20) + 3;  // over a piece and not a multiple of the pattern's block
  constexpr std::uint64_t kSeed = 7;
  // The reference for the whole test: expected bodies are cut out of this string by offset and
  // length.
  const std::string whole = pattern_bytes(0, kSize, kSeed);
  ASSERT_EQ(whole.size(), kSize);
  // Another seed gives other bytes, and a shift by one byte changes them too, so a body with the
  // wrong seed or a wrong offset would show up in the comparisons below.
  EXPECT_NE(whole, pattern_bytes(0, kSize, kSeed + 1));
  EXPECT_NE(whole.substr(1, 4096), whole.substr(0, 4096));

  FakeHttpsServer server;
  // The three paths serve the same bytes and differ only in how a Range header is treated.
  for (const auto& [path, mode] : {std::pair{"/honour", Ranges::Honour}, std::pair{"/refuse", Ranges::Refuse},
                                   std::pair{"/ignore", Ranges::Ignore}}) {
    server.on("cdn.modrinth.com", path,
              Answer{.headers = {{"Content-Type", "application/java-archive"}},
                     .body = Body::pattern(kSize, kSeed),
                     .ranges = mode});
  }

  struct Case {
    const char* path;
    std::string range;  // none when empty
    int status;
    std::uint64_t first;  // the part of the pattern expected as the body
    // Both numbers are 0 for a 416, which must come with an empty body.
    std::uint64_t length;
    // Empty means that the header must be absent, since get_header_value() gives an empty string
    // for a missing header.
    std::string content_range;
  };
  const std::string size = std::to_string(kSize);
  // Ranges include both ends, so 13-20 is 8 bytes. An end past the body is cut to the last byte,
  // 1048578, which leaves 1048569 bytes from offset 10. A start equal to the size, 1048579, lies
  // just past the end and gets 416. The suffix form "bytes=-500" is answered with the whole body
  // and 200, as if no range had been sent.
  const Case cases[] = {
      {"/honour", "", 200, 0, kSize, ""},
      {"/honour", "bytes=1000-", 206, 1000, kSize - 1000, "bytes 1000-" + std::to_string(kSize - 1) + "/" + size},
      {"/honour", "bytes=13-20", 206, 13, 8, "bytes 13-20/" + size},
      {"/honour", "bytes=10-99999999", 206, 10, kSize - 10, "bytes 10-" + std::to_string(kSize - 1) + "/" + size},
      {"/honour", "bytes=" + size + "-", 416, 0, 0, "bytes */" + size},
      {"/honour", "bytes=-500", 200, 0, kSize, ""},
      {"/refuse", "bytes=0-", 416, 0, 0, "bytes */" + size},
      {"/refuse", "", 200, 0, kSize, ""},
      {"/ignore", "bytes=1000-", 200, 0, kSize, ""},
  };
  const auto client = client_for(server, "cdn.modrinth.com");
  for (const Case& c : cases) {
    const std::string label = std::string(c.path) + " " + (c.range.empty() ? "(no range)" : c.range);
    httplib::Headers headers;
    if (!c.range.empty()) headers.emplace("Range", c.range);
    auto answer = client->Get(c.path, headers);
    ASSERT_TRUE(answer) << label << ": " << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, c.status) << label;
    EXPECT_EQ(answer->body.size(), c.length) << label;
    // A mismatch prints only the label here; EXPECT_EQ would print both strings, up to a megabyte
    // each.
    EXPECT_TRUE(answer->body == whole.substr(c.first, c.length)) << label;
    EXPECT_EQ(answer->get_header_value("Content-Length"), std::to_string(c.length)) << label;
    EXPECT_EQ(answer->get_header_value("Content-Range"), c.content_range) << label;
  }

  // The independent digest covers exactly the pattern's bytes (computed here in pieces of 1 MiB).
  EXPECT_EQ(pattern_digest("sha1", 0), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  // Bytes generated from an offset must equal the same stretch of the whole. The offset kSize - 3
  // is exactly 1 MiB, so these three bytes lie just past the first piece.
  const std::string tail = pattern_bytes(kSize - 3, 3, kSeed);
  EXPECT_EQ(tail, whole.substr(kSize - 3));
  EXPECT_NE(pattern_digest("sha256", kSize, kSeed), pattern_digest("sha256", kSize - 1, kSeed));
}

TEST(FakeHttpsServer, RedirectsAndLyingHeadersAreSentAsScripted) {
  FakeHttpsServer server;
  server.on("api.modrinth.com", "/absolute", redirect_to(302, "https://evil.example.org/x.jar"));
  server.on("api.modrinth.com", "/relative", redirect_to(301, "../next?y=2"));
  // A scripted Content-Length takes the place of the computed one. The body has 9 bytes, so 91 of
  // the promised 100 never come.
  server.on("api.modrinth.com", "/short",
            Answer{.headers = {{"Content-Length", "100"}, {"Content-Type", "image/png"}}, .body = "not a png"});
  server.on("api.modrinth.com", "/chunked", Answer{.body = "in chunks", .framing = Framing::Chunked});
  // With neither a length nor chunks, the closing of the connection is the only thing that marks
  // the end of the body.
  server.on("api.modrinth.com", "/until-close", Answer{.body = "until close", .framing = Framing::Close});

  const auto client = client_for(server, "api.modrinth.com");
  // httplib does not follow redirects unless told to, so the 302 itself comes back and the host in
  // Location is never contacted.
  auto absolute = client->Get("/absolute");
  ASSERT_TRUE(absolute) << httplib::to_string(absolute.error());
  EXPECT_EQ(absolute->status, 302);
  EXPECT_EQ(absolute->get_header_value("Location"), "https://evil.example.org/x.jar");
  EXPECT_EQ(absolute->body, "");

  auto relative = client->Get("/relative");
  ASSERT_TRUE(relative) << httplib::to_string(relative.error());
  EXPECT_EQ(relative->status, 301);
  // The location is passed on as scripted, not resolved against the request's path.
  EXPECT_EQ(relative->get_header_value("Location"), "../next?y=2");

  // A declared length longer than the body: the connection closes before the client has it all.
  auto short_body = client->Get("/short");
  EXPECT_FALSE(short_body);
  // An answer to HEAD carries no body to wait for, so the headers that go with the failing GET can
  // be read this way. The count of 1 shows that no computed length is sent beside the scripted
  // one.
  const auto head = client->Head("/short");
  ASSERT_TRUE(head) << httplib::to_string(head.error());
  EXPECT_EQ(head->get_header_value_count("Content-Length"), 1u);
  EXPECT_EQ(head->get_header_value("Content-Length"), "100");
  EXPECT_EQ(head->get_header_value("Content-Type"), "image/png");

  auto chunked = client->Get("/chunked");
  ASSERT_TRUE(chunked) << httplib::to_string(chunked.error());
  EXPECT_EQ(chunked->body, "in chunks");
  // httplib has already taken the chunks apart, so the header is what shows that they were used.
  EXPECT_EQ(chunked->get_header_value("Transfer-Encoding"), "chunked");
  EXPECT_FALSE(chunked->has_header("Content-Length"));

  auto until_close = client->Get("/until-close");
  ASSERT_TRUE(until_close) << httplib::to_string(until_close.error());
  EXPECT_EQ(until_close->body, "until close");
  EXPECT_FALSE(until_close->has_header("Content-Length"));
  EXPECT_FALSE(until_close->has_header("Transfer-Encoding"));
}

TEST(FakeHttpsServer, RecordsEveryRequestWithItsRawBody) {
  FakeHttpsServer server;
  server.on("login.microsoftonline.com", "/consumers/oauth2/v2.0/token", Answer{.body = "{}"});

  const auto login = client_for(server, "login.microsoftonline.com");
  auto token = login->Post("/consumers/oauth2/v2.0/token?x=1", httplib::Headers{{"X-Request-Id", "abc"}},
                           "grant_type=refresh_token&refresh_token=r", "application/x-www-form-urlencoded");
  ASSERT_TRUE(token) << httplib::to_string(token.error());
  EXPECT_EQ(token->status, 200);

  // No route exists for this host, hence the 404 below, yet its requests must be recorded like
  // those that match one.
  const auto services = client_for(server, "api.minecraftservices.com");
  // The fields of an item are name, content, file name and content type; an empty file name makes
  // it a plain form field.
  auto upload = services->Post("/minecraft/profile/skins",
                               httplib::MultipartFormDataItems{{"variant", "slim", "", ""},
                                                               {"file", "PNGDATA", "skin.png", "image/png"}});
  ASSERT_TRUE(upload) << httplib::to_string(upload.error());
  EXPECT_EQ(upload->status, 404);
  ASSERT_TRUE(services->Get("/a%20b/c%2Fd"));

  // The calls above ran one after another, so the order of the records is settled and can be
  // checked by index.
  const std::vector<RecordedRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].host, "login.microsoftonline.com");
  EXPECT_EQ(requests[0].path, "/consumers/oauth2/v2.0/token");
  EXPECT_EQ(requests[0].query, "x=1");
  // Sent as X-Request-Id: looking up a recorded header ignores case.
  EXPECT_EQ(requests[0].header("x-request-id"), "abc");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[0].body, "grant_type=refresh_token&refresh_token=r");

  // A multipart body is kept whole, as it was sent.
  EXPECT_EQ(requests[1].host, "api.minecraftservices.com");
  const std::string content_type = requests[1].header("Content-Type").value_or("");
  EXPECT_TRUE(content_type.starts_with("multipart/form-data; boundary=")) << content_type;
  // httplib picks the boundary anew for a request, so it has to be read from the header before the
  // body can be checked against it.
  const std::string boundary = content_type.substr(content_type.find('=') + 1);
  EXPECT_TRUE(requests[1].body.starts_with("--" + boundary + "\r\n")) << requests[1].body;
  EXPECT_NE(requests[1].body.find("filename=\"skin.png\""), std::string::npos) << requests[1].body;
  EXPECT_NE(requests[1].body.find("PNGDATA"), std::string::npos) << requests[1].body;

  EXPECT_EQ(requests[2].method, "GET");
  // The path is recorded undecoded. Were %2F turned into a slash, this would look like a path with
  // one more segment.
  EXPECT_EQ(requests[2].path, "/a%20b/c%2Fd");
  EXPECT_EQ(requests[2].query, "");
  EXPECT_EQ(requests[2].body, "");
}

TEST(FakeHttpsServer, OnlyHostsOfTheCertificatePassVerification) {
  // A certificate set that names one host more than the shared set. It is kept in a variable
  // because its CA file is used again below.
  const auto own_set = TestCertificates::create({"extra.example.net"});
  FakeHttpsServer own_server(own_set);
  own_server.on("extra.example.net", "/", Answer{.body = "extra"});
  auto extra = client_for(own_server, "extra.example.net")->Get("/");
  ASSERT_TRUE(extra) << httplib::to_string(extra.error());
  EXPECT_EQ(extra->body, "extra");
  const auto entries = own_server.connect_to();
  // The form is that of curl's --connect-to option: the host and port asked for, then the address
  // and port to use instead. The extra host comes last, after one entry for each served host.
  EXPECT_EQ(entries.back(), "extra.example.net:443:127.0.0.1:" + std::to_string(own_server.port()));
  EXPECT_EQ(entries.size(), served_hosts().size() + 1);

  FakeHttpsServer server;  // the shared set, which does not name the extra host
  // The route exists, so a failure can only come from the certificate check and not from a missing
  // answer.
  server.on("extra.example.net", "/", Answer{.body = "extra"});
  auto refused = client_for(server, "extra.example.net")->Get("/");
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.error(), httplib::Error::SSLServerVerification);

  // Another CA does not vouch for this server.
  auto client = client_for(server, "cdn.modrinth.com.evil.example.org");
  client->set_ca_cert_path(own_set->ca_file().c_str());
  auto untrusted = client->Get("/");
  EXPECT_FALSE(untrusted);
  EXPECT_EQ(untrusted.error(), httplib::Error::SSLServerVerification);
  // Both clients gave up during the handshake, before sending any HTTP, so nothing was recorded.
  EXPECT_TRUE(server.requests().empty());
}

TEST(FakeHttpsServer, SlowBodyArrivesInPiecesAndStopsWithTheServer) {
  // Held by pointer so that the test can destroy the server at a chosen moment, while clients are
  // still waiting.
  auto server = std::make_unique<FakeHttpsServer>();
  // 3000 bytes in pieces of 1000 are three pieces with two pauses of 20 ms between them, hence the
  // 40 ms checked below.
  server->on("piston-data.mojang.com", "/slow",
             Answer{.body = Body::pattern(3000), .piece_size = 1000, .pause = 20ms});
  server->on("piston-data.mojang.com", "/stalled",
             Answer{.body = Body::pattern(3000), .piece_size = 1000, .pause = 60s});
  server->on("piston-data.mojang.com", "/late", Answer{.body = "late", .delay = 60s});

  const auto started = std::chrono::steady_clock::now();
  auto slow = client_for(*server, "piston-data.mojang.com")->Get("/slow");
  ASSERT_TRUE(slow) << httplib::to_string(slow.error());
  EXPECT_EQ(slow->body, pattern_bytes(0, 3000));
  EXPECT_GE(std::chrono::steady_clock::now() - started, 40ms);  // two pauses at least

  // Two clients wait on a long pause (after the first piece) and a long delay (before the
  // headers); stopping the server ends both at once.
  std::atomic<std::size_t> received{0};
  // The receiver gets the bytes before the answer is complete, which tells the main thread that
  // the first piece has arrived. It runs on another thread, so the count is atomic; returning true
  // keeps the transfer going.
  auto stalled = std::async(std::launch::async, [&] {
    return client_for(*server, "piston-data.mojang.com")
        ->Get("/stalled", [&](const char*, std::size_t length) {
          received += length;
          return true;
        });
  });
  auto late = std::async(std::launch::async,
                         [&] { return client_for(*server, "piston-data.mojang.com")->Get("/late"); });
  while (received.load() == 0 || server->requests().size() < 3) std::this_thread::sleep_for(1ms);

  // The loop ends once a first piece is in and three requests are recorded, counting the finished
  // /slow, so both waiting requests have reached the server by now.
  const auto stopping = std::chrono::steady_clock::now();
  // The two tasks use *server only to build their clients, which is over once their requests are
  // recorded. Destroying it any earlier could leave them with a dangling reference.
  server.reset();
  // Sitting out either 60 second wait would go over this limit.
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, 30s);
  EXPECT_FALSE(stalled.get());
  // Exactly one piece: the pause was cut short without sending the rest.
  EXPECT_EQ(received.load(), 1000u);
  auto late_answer = late.get();
  ASSERT_TRUE(late_answer) << httplib::to_string(late_answer.error());
  // The delay comes before the headers, so a proper answer can still be sent, and it is a 503
  // instead of the scripted 200.
  EXPECT_EQ(late_answer->status, 503);
}

// Paused for a fork, the server keeps its port, routes and requests; its copy serves a forked
// child, and the parent's serves again afterwards. The fork fails the test should a thread of
// the server outlive the pause.
TEST(FakeHttpsServer, APausedServerKeepsItsPortAndServesAgainInTheParentAndAForkedChild) {
  FakeHttpsServer server;
  server.on("api.modrinth.com", "/v2/tag/loader", Answer{.body = "loaders"});
  // A failure is returned as text, so one string comparison covers both outcomes and also works in
  // the forked child, which reports only through its exit code.
  const auto body_of = [&](const FakeHttpsServer& answering) {
    auto answer = client_for(answering, "api.modrinth.com")->Get("/v2/tag/loader");
    return answer ? answer->body : "failed: " + httplib::to_string(answer.error());
  };
  ASSERT_EQ(body_of(server), "loaders");
  const int port = server.port();

  server.pause();
  EXPECT_EQ(body_of(server), "failed: " + httplib::to_string(httplib::Error::Connection));
  // No other socket is given the port meanwhile.
  const int other = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  EXPECT_NE(::bind(other, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // errno has to be read before close(), which may overwrite it.
  EXPECT_EQ(errno, EADDRINUSE);
  ::close(other);
  server.resume();
  EXPECT_EQ(body_of(server), "loaders");

  // _exit() ends the child at once, without exit handlers or the rest of the test run. The result
  // travels back in the wait status.
  const int status = run_child_served_by(server, [&] { ::_exit(body_of(server) == "loaders" ? 0 : 1); });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(body_of(server), "loaders");
  EXPECT_EQ(server.port(), port);
  // The three are the calls before the pause, after resume() and after the child; the one made
  // during the pause never connected.
  EXPECT_EQ(server.requests().size(), 3u);  // the child's request is in the child's copy only
}

}  // namespace
}  // namespace zenvar::testing
