/*
 * Signs a user in to Spotify through the browser and keeps the resulting tokens. authorize()
 * claims the sign-in flag, checks that the credential store can be written, opens the loopback
 * listener and only then the browser; wait_for_code() takes the code from the redirect,
 * token_request() trades it for tokens and store_tokens() keeps them. The refresh token goes to
 * the credential store, the access token to token_ with its expiry. token_ is shared between
 * threads and touched only under token_mutex_.
 */
#include "community/spotify_session.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include <fmt/format.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include "foundation/base64.h"
#include "foundation/http_client.h"
#include "foundation/safe_open.h"
#include "foundation/url.h"
#include "records/json/document.h"

namespace zenvar {
namespace {

using namespace std::chrono_literals;

// Checked after each chunk is appended, so the buffer can pass it by up to one 1024-byte read
// before the connection is dropped.
constexpr std::size_t kMaxCallbackBytes = 8192;
constexpr std::size_t kMaxCodeBytes = 2047;
constexpr std::size_t kMaxTokenAnswerBytes = 1 << 20;
// A complete answer for stray browser requests, such as one for an icon: the zero length and the
// close tell the browser that nothing follows.
constexpr std::string_view kNotFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";


// Each byte gives two lowercase digits, high half first: 0xA7 becomes "a7", so 16 bytes give 32
// characters.
std::string random_hex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1) return {};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : raw) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// A random version-4 UUID in its 32-character simple form.
std::string simple_uuid() {
  std::string hex = random_hex(16);
  hex[12] = '4';
  // Position 16 holds the UUID variant, which must be 8, 9, a or b. The low two bits of the random
  // digit pick one: 'd' is 13, 13 & 3 is 1, giving '9'.
  hex[16] = "89ab"[std::stoi(hex.substr(16, 1), nullptr, 16) & 3];
  return hex;
}

std::string form_encode(const FormPairs& pairs) {
  auto encode = [](std::string_view text) {
    std::string out;
    // Read as unsigned, since a negative char would be undefined for isalnum and would not format
    // as two hex digits.
    for (unsigned char c : text) {
      if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '*') {
        out += static_cast<char>(c);
      } else if (c == ' ') {
        out += '+';
      } else {
        out += fmt::format("%{:02X}", c);
      }
    }
    return out;
  };
  std::string body;
  for (const auto& [name, value] : pairs) {
    if (!body.empty()) body += '&';
    body += encode(name) + "=" + encode(value);
  }
  return body;
}

// Builds the whole response, head and body. Content-Length comes from body.size(), which counts
// bytes, so the multi-byte check mark and dash are measured as they are sent.
std::string callback_page(bool success) {
  const std::string body = fmt::format(
      "<!doctype html><meta charset=utf-8><title>ZenvarLauncher ♪ Spotify</title>"
      "<body style=\"margin:0;display:grid;place-items:center;height:100vh;background:#0c0a12;color:#fff;font:600 18px system-ui\">"
      "<div style=\"text-align:center\"><div style=\"font-size:48px;color:{}\">{}</div><p>{}</p></div></div>",
      success ? "#1ed760" : "#ff5a36", success ? "✓" : "✕",
      success ? "Spotify connected — you can close this tab and return to ZenvarLauncher."
              : "Spotify connection failed — return to ZenvarLauncher for details.");
  return fmt::format("HTTP/1.1 {}\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: {}\r\nConnection: close\r\n"
                     "Cache-Control: no-store\r\n\r\n{}",
                     success ? "200 OK" : "400 Bad Request", body.size(), body);
}

// The 32 raw digest bytes, not their hex form: the PKCE challenge is the base64url text of exactly
// these bytes, 43 characters long.
std::string sha256_bytes(std::string_view text) {
  std::string digest(SHA256_DIGEST_LENGTH, '\0');
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), reinterpret_cast<unsigned char*>(digest.data()));
  return digest;
}

// The result is dropped because the sign-in does not depend on the page being seen. MSG_NOSIGNAL
// keeps a browser that has already closed the connection from ending the process with SIGPIPE.
void write_quietly(int fd, std::string_view bytes) { (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

// The request head of one browser connection, or none when it is dropped without an answer.
std::optional<std::string> read_request_head(int fd) {
  // Limits each recv to 5 seconds. The accepted socket is blocking, so without this a connection
  // on which the browser sends nothing would hold up the sign-in.
  timeval timeout{5, 0};
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) return std::nullopt;
  std::string buffer;
  // Only the request line matters to wait_for_code(), so reading stops once the first line end has
  // arrived.
  while (buffer.find("\r\n") == std::string::npos) {
    char chunk[1024];
    const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got < 0) return std::nullopt;
    // The peer closed its side: what has arrived is returned, and an empty head is later answered
    // with 404 because it holds no GET.
    if (got == 0) break;
    buffer.append(chunk, static_cast<std::size_t>(got));
    if (buffer.size() > kMaxCallbackBytes) return std::nullopt;
  }
  return buffer;
}

}  // namespace

std::string status_with_reason(int status) {
  const std::string_view reason = http_reason_phrase(status);
  return fmt::format("{} {}", status, reason.empty() ? std::string_view("<unknown status code>") : reason);
}

SpotifySession::SpotifySession(SpotifyEnvironment environment) : environment_(std::move(environment)) {}

// authorize() sends this text twice, in the authorize URL and in the token request. OAuth requires
// both to be identical, so both come from here.
std::string SpotifySession::redirect_uri() const {
  return fmt::format("http://127.0.0.1:{}/callback", environment_.callback_port);
}

// Serves one connection at a time until one settles the sign-in. Silent connections, other methods
// and other paths are passed over and the wait goes on; a request for /callback ends it, with the
// code or with an error.
Result<std::string> SpotifySession::wait_for_code(int listener, const std::string& state) {
  const auto deadline = std::chrono::steady_clock::now() + environment_.sign_in_limit;
  for (;;) {
    if (std::chrono::steady_clock::now() >= deadline) return fail("Spotify girişi zaman aşımına uğradı. Tekrar dene.");
    // The listener is non-blocking, so with no connection pending this returns at once with
    // EAGAIN. The poll below then sleeps for at most 120 ms, which lets the loop look at the
    // deadline again.
    const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        pollfd waiting{listener, POLLIN, 0};
        ::poll(&waiting, 1, 120);
        continue;
      }
      return std::unexpected(Error::from_errno(errno));
    }
    // Owns the connection for this pass, so each continue and return below closes it.
    const UniqueFd browser(accepted);
    const auto head = read_request_head(browser.get());
    if (!head) continue;
    std::string_view line = *head;
    // From "GET /callback?code=a&state=b HTTP/1.1" the steps below take "GET" as the method and
    // "/callback?code=a&state=b" as the target. With no space in the line the target stays empty
    // and the request gets a 404.
    line = line.substr(0, line.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::size_t space = line.find(' ');
    std::string_view target = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    target = target.substr(0, target.find(' '));
    if (line.substr(0, space) != "GET" || target.empty()) {
      write_quietly(browser.get(), kNotFound);
      continue;
    }
    // The request line carries only path and query, so a host is put in front to make a full URL.
    // The port is left out because only the path and the parameters are read.
    auto url = Url::parse("http://127.0.0.1" + std::string(target));
    if (!url) {
      write_quietly(browser.get(), callback_page(false));
      return std::unexpected(url.error());
    }
    if (url->path() != "/callback") {
      write_quietly(browser.get(), kNotFound);
      continue;
    }
    // The state ties the redirect to the sign-in that opened the browser, so it is compared before
    // any other parameter is used. A missing state counts as a mismatch.
    if (query_param(*url, "state") != state) {
      write_quietly(browser.get(), callback_page(false));
      return fail("Spotify yanıtı doğrulanamadı (state eşleşmiyor).");
    }
    // Looked at before the code, since a refused authorization brings an error in place of a code.
    if (const auto refused = query_param(*url, "error")) {
      write_quietly(browser.get(), callback_page(false));
      if (*refused == "access_denied") return fail("Spotify izni reddedildi.");
      return fail(fmt::format("Spotify yetkilendirmesi başarısız: {}", *refused));
    }
    const auto code = query_param(*url, "code");
    // A code of 2047 bytes passes; one of 2048 is refused just like a missing one.
    if (!code || code->empty() || code->size() > kMaxCodeBytes) {
      write_quietly(browser.get(), callback_page(false));
      return fail("Spotify yetki kodu eksik.");
    }
    write_quietly(browser.get(), callback_page(true));
    return *code;
  }
}

Status SpotifySession::authorize() {
  // exchange() sets the flag and tells whether it was already set in one step, so of two
  // simultaneous calls only one goes on. The rejected call returns before ClearFlag exists and so
  // cannot clear the flag of the running sign-in.
  if (signing_in_.exchange(true)) return fail("Spotify girişi zaten sürüyor; tarayıcıyı kontrol et.");
  struct ClearFlag {
    std::atomic<bool>& flag;
    ~ClearFlag() { flag = false; }
  } clear{signing_in_};

  // The refresh token is kept only in the keyring: a sign-in it could not keep ends before the
  // browser opens.
  if (auto writable = environment_.credentials->check_writable(); !writable) {
    return fail(std::string(platform::kKeyringRefusesSignInText), std::move(writable.error()));
  }
  // The listener must be ready before the browser opens, or a quick redirect would find no one. It
  // is non-blocking so that wait_for_code() can keep its time limit.
  const UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(environment_.callback_port);
  // Bound to the loopback address alone, so other machines cannot connect to the listener.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A connection of the previous sign-in lingering in TIME_WAIT must not hold the port.
  const int reuse = 1;
  if (listener.get() >= 0) ::setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  if (listener.get() < 0 || ::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.get(), 16) != 0) {
    return fail(fmt::format("Spotify geri dönüş portu ({}) kullanımda.", environment_.callback_port),
                Error::from_errno(errno));
  }
  // Two 32-character ids make 64 characters, within the 43 to 128 that PKCE allows for a verifier.
  // Only its hash goes through the browser; the verifier itself is sent later, in the token
  // request, to prove that both come from the same program.
  const std::string verifier = simple_uuid() + simple_uuid();
  const std::string challenge = base64url_encode_unpadded(sha256_bytes(verifier));
  const std::string state = simple_uuid();
  const std::string authorize_url =
      fmt::format("https://{}/authorize?{}", kSpotifyAccountsHost,
                  form_encode({{"client_id", std::string(kSpotifyClientId)},
                               {"response_type", "code"},
                               {"redirect_uri", redirect_uri()},
                               {"code_challenge_method", "S256"},
                               {"code_challenge", challenge},
                               {"scope", std::string(kSpotifyScopes)},
                               {"state", state}}));
  if (auto opened = environment_.opener(authorize_url); !opened) return fail("Tarayıcı açılamadı", opened.error());

  auto code = wait_for_code(listener.get(), state);
  if (!code) return std::unexpected(code.error());
  auto answer = token_request({{"grant_type", "authorization_code"},
                               {"code", *code},
                               {"redirect_uri", redirect_uri()},
                               {"client_id", std::string(kSpotifyClientId)},
                               {"code_verifier", verifier}});
  if (!answer) return std::unexpected(answer.error());
  // Required here although store_tokens() treats it as optional: a first sign-in without it would
  // leave nothing to renew the access token with. On an answer that is not an object, find() gives
  // end(), so that case fails here too.
  const auto refresh = answer->find("refresh_token");
  if (refresh == answer->end() || !refresh->is_string()) return fail("Spotify yenileme anahtarı vermedi.");
  auto stored = store_tokens(*answer);
  if (!stored) return std::unexpected(stored.error());
  return {};
}

Result<SpotifyAnswer> send_spotify_request(const HttpRequest& request, std::size_t max_body_bytes) {
  HttpClientConfig config;
  config.connect_timeout = 10s;
  config.total_timeout = 20s;
  // A redirect is handed back as an ordinary 3xx answer for the caller to judge.
  config.follow_redirects = false;
  auto client = HttpClient::create(std::move(config));
  if (!client) return std::unexpected(client.error());
  struct Collector final : ResponseHandler {
    explicit Collector(std::size_t limit) : limit(limit) {}
    std::size_t limit;
    SpotifyAnswer answer;
    Status on_response(const HttpResponse& response) override {
      answer.status = response.status;
      return {};
    }
    Status on_body(std::string_view piece) override {
      // Measured before appending, so the collected body never grows beyond the limit. A body of
      // exactly the limit is still accepted.
      if (answer.body.size() + piece.size() > limit) return fail("Spotify yanıtı çok büyük.");
      answer.body.append(piece);
      return {};
    }
  } collector(max_body_bytes);
  if (auto sent = client->send(request, collector); !sent) return std::unexpected(sent.error());
  return std::move(collector.answer);
}

// Posts the pairs as a form and returns the parsed JSON for any 2xx status; other statuses become
// errors built from the OAuth "error" and "error_description" fields.
Result<nlohmann::json> SpotifySession::token_request(const FormPairs& pairs) const {
  auto url = Url::parse(fmt::format("https://{}/api/token", kSpotifyAccountsHost));
  if (!url) return std::unexpected(url.error());
  const auto sent = send_spotify_request(HttpRequest{.url = std::move(*url),
                                                     .method = "POST",
                                                     .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
                                                     .body = form_encode(pairs)},
                                         kMaxTokenAnswerBytes);
  if (!sent) return std::unexpected(sent.error());
  auto parsed = json::parse_value(sent->body);
  // A body that is not JSON becomes null instead of an error, so a failed request is still
  // reported by its status. After a 2xx the null reaches the caller, and store_tokens() refuses
  // it.
  nlohmann::json answer = parsed ? std::move(*parsed) : nlohmann::json();
  const int status = sent->status;
  if (status >= 200 && status <= 299) return answer;

  auto text_of = [&](const char* key) -> std::optional<std::string> {
    if (!answer.is_object() || !answer.contains(key) || !answer[key].is_string()) return std::nullopt;
    return answer[key].get<std::string>();
  };
  const auto error = text_of("error");
  // Prefers the description, then the bare error code, then empty text.
  const std::string detail = text_of("error_description").value_or(error.value_or(""));
  // Has an error kind of its own, so a caller can tell a grant that no longer holds from a failure
  // that may pass.
  if (error == "invalid_grant") return std::unexpected(Error(ErrorKind::GrantRevoked, "invalid_grant: " + detail));
  if (error == "invalid_client") return fail(fmt::format("Spotify uygulama kimliği (Client ID) reddedildi: {}", detail));
  return fail(fmt::format("Spotify anahtar isteği başarısız ({}): {}", status_with_reason(status), detail));
}

// Accepts the answer to a sign-in or to a refresh and returns the new access token. The access
// token is checked first, so an answer without one changes neither the credential store nor the
// cache.
Result<std::string> SpotifySession::store_tokens(const nlohmann::json& answer) {
  if (!answer.is_object() || !answer.contains("access_token") || !answer["access_token"].is_string()) {
    return fail("Spotify erişim anahtarı eksik.");
  }
  std::int64_t lifetime = 3600;
  if (const auto expires = answer.find("expires_in"); expires != answer.end() && expires->is_number_integer() &&
                                                      expires->get<std::int64_t>() >= 0) {
    // Held between a minute and a day: 30 becomes 60 and 100000 becomes 86400. A missing, negative
    // or non-integer value keeps the default of 3600.
    lifetime = std::clamp<std::int64_t>(expires->get<std::int64_t>(), 60, 86400);
  }
  // An answer may leave out the refresh token when the old one stays valid; the stored one is then
  // kept.
  if (const auto refresh = answer.find("refresh_token");
      refresh != answer.end() && refresh->is_string() && !refresh->get_ref<const std::string&>().empty()) {
    auto entry = platform::CredentialEntry::open(kSpotifyCredentialService, kSpotifyCredentialUser);
    if (!entry) return std::unexpected(entry.error());
    // Written before the lock is taken: a slow credential store does not block readers of the
    // cached token, and a failed write leaves that token as it was.
    if (auto written = environment_.credentials->write(*entry, refresh->get_ref<const std::string&>()); !written) {
      return std::unexpected(written.error());
    }
  }
  std::string access = answer["access_token"].get<std::string>();
  std::lock_guard lock(token_mutex_);
  token_ = {access, std::chrono::steady_clock::now() + std::chrono::seconds(lifetime)};
  return access;
}

// Gives none alike for a failed read, a missing entry and a blank secret, so a caller cannot tell
// these apart. An empty secret counts as blank because all_of is true for an empty range.
std::optional<std::string> SpotifySession::read_refresh_token() const {
  auto entry = platform::CredentialEntry::open(kSpotifyCredentialService, kSpotifyCredentialUser);
  if (!entry) return std::nullopt;
  auto secret = environment_.credentials->read(*entry);
  if (!secret || !*secret) return std::nullopt;
  if (std::ranges::all_of(**secret, [](unsigned char c) { return std::isspace(c) != 0; })) return std::nullopt;
  return **secret;
}

std::optional<std::string> SpotifySession::cached_token() const {
  std::lock_guard lock(token_mutex_);
  // The 30-second margin keeps a request from setting out with a token that expires on the way. A
  // token stored for 3600 seconds is handed out for 3570.
  if (!token_ || std::chrono::steady_clock::now() + 30s >= token_->second) return std::nullopt;
  return token_->first;
}

// Drops only the token in memory; the stored refresh token stays, so a new access token can still
// be obtained.
void SpotifySession::clear_token() {
  std::lock_guard lock(token_mutex_);
  token_.reset();
}

// Clears memory first, so the access token is gone even when the credential store then fails. In
// that case the error is returned.
Status SpotifySession::forget() {
  clear_token();
  auto entry = platform::CredentialEntry::open(kSpotifyCredentialService, kSpotifyCredentialUser);
  if (!entry) return std::unexpected(entry.error());
  if (auto removed = environment_.credentials->remove(*entry); !removed) return std::unexpected(removed.error());
  return {};
}

DesktopPlayer system_desktop_player() {
  return [](platform::MediaAction action, std::int64_t value) {
    return platform::control_media_player("spotify", action, value);
  };
}

SpotifySession& desktop_spotify_session(std::uint16_t callback_port) {
  // Declared before the session, which keeps a bare pointer to it: statics are destroyed in
  // reverse order, so the store outlives the session.
  static const std::unique_ptr<platform::CredentialStore> store = platform::make_secret_service_store();
  // Built once, on the first call. A different callback_port passed later has no effect.
  static SpotifySession session(SpotifyEnvironment{.credentials = store.get(), .callback_port = callback_port});
  return session;
}

}  // namespace zenvar
