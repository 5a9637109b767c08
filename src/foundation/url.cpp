/*
 * Wraps libcurl's URL handle in a value type that keeps the separate parts beside the serialised
 * text. Url::parse, resolve and with_query_pairs each load a fresh handle and finish in
 * from_handle, the one place that fills the parts, so parts and text come from the same handle.
 * form_encode_pairs writes query pairs and query_pairs reads them back in the same form encoding.
 * Bad addresses come back as errors in the Result.
 */
#include "foundation/url.h"

#include <curl/curl.h>

#include <memory>
#include <fmt/format.h>

#include "foundation/text.h"

namespace zenvar {
namespace {

// Frees the handle on every way out of a function, early error returns included.
struct UrlHandleDeleter {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleDeleter>;

// Parses leniently enough to take schemes libcurl does not speak (the interface's own scheme).
constexpr unsigned kParseFlags = CURLU_NON_SUPPORT_SCHEME;

// A part that is absent and a part that cannot be read both give nullopt. libcurl allocates the
// value, so it is copied and then released with curl_free.
std::optional<std::string> get_part(CURLU* handle, CURLUPart part, unsigned flags = 0) {
  char* value = nullptr;
  if (curl_url_get(handle, part, &value, flags) != CURLUE_OK || value == nullptr) return std::nullopt;
  std::string text(value);
  curl_free(value);
  return text;
}

Error url_error(CURLUcode code) { return Error(fmt::format("Geçersiz adres: {}", curl_url_strerror(code))); }

// Percent escapes decoded and "+" read as a blank.
std::string form_decode(std::string_view text) {
  // The plus signs must go before the escapes are decoded, or an escaped plus would turn into a
  // blank as well: "a+b%2Bc" gives "a b+c".
  std::string plus_as_space(text);
  for (char& c : plus_as_space) {
    if (c == '+') c = ' ';
  }
  return percent_decode(plus_as_space);
}

void form_encode(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : text) {
    // Each byte is escaped by itself, so "é" becomes "%c3%a9". The unsigned value keeps both kHex
    // indexes between 0 and 15 where char is signed.
    const auto byte = static_cast<unsigned char>(c);
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
                      c == '-' || c == '.' || c == '_';
    if (kept) {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
}

}  // namespace

std::string form_encode_pairs(std::span<const std::pair<std::string, std::string>> pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    // After the first pair `out` holds at least its "=", so the separator is written even when
    // that pair's name and value were both empty.
    if (!out.empty()) out += '&';
    form_encode(name, out);
    out += '=';
    form_encode(value, out);
  }
  return out;
}

Result<Url> Url::parse(std::string_view text) {
  UrlHandle handle(curl_url());
  if (!handle) return fail("Geçersiz adres: bellek yetersiz");
  // libcurl reads a null-terminated string, which a string_view does not promise.
  const std::string copy(text);
  if (CURLUcode code = curl_url_set(handle.get(), CURLUPART_URL, copy.c_str(), kParseFlags); code != CURLUE_OK) {
    return std::unexpected(url_error(code));
  }
  return from_handle(handle.get());
}

Result<Url> Url::resolve(std::string_view reference) const {
  UrlHandle handle(curl_url());
  if (!handle) return fail("Geçersiz adres: bellek yetersiz");
  if (CURLUcode code = curl_url_set(handle.get(), CURLUPART_URL, text_.c_str(), kParseFlags); code != CURLUE_OK) {
    return std::unexpected(url_error(code));
  }
  const std::string copy(reference);
  // Setting a URL on a handle that already holds one resolves it against that one: with the base
  // path /x/y, the reference "z" gives /x/z. An absolute reference replaces the base.
  if (CURLUcode code = curl_url_set(handle.get(), CURLUPART_URL, copy.c_str(), kParseFlags); code != CURLUE_OK) {
    return std::unexpected(url_error(code));
  }
  return from_handle(handle.get());
}

// Reads the parts out of a loaded handle, which stays the caller's to free but is changed on the
// way: its scheme and host are rewritten in lower case.
Result<Url> Url::from_handle(void* raw) {
  auto* handle = static_cast<CURLU*>(raw);
  Url url;
  auto scheme = get_part(handle, CURLUPART_SCHEME);
  auto host = get_part(handle, CURLUPART_HOST);
  if (!scheme || !host) return fail("Geçersiz adres: mutlak bir adres değil");
  url.scheme_ = ascii_lower(*scheme);
  url.host_ = ascii_lower(*host);
  // Keep the parsed parts consistent with the serialisation the client will be given.
  curl_url_set(handle, CURLUPART_SCHEME, url.scheme_.c_str(), kParseFlags);
  curl_url_set(handle, CURLUPART_HOST, url.host_.c_str(), 0);
  // A missing user or password becomes empty text, while a missing query or fragment stays
  // nullopt.
  url.user_ = get_part(handle, CURLUPART_USER).value_or("");
  url.password_ = get_part(handle, CURLUPART_PASSWORD).value_or("");
  // CURLU_NO_DEFAULT_PORT reports the scheme's own port as none: an https address with :443 leaves
  // port_ empty, while :8443 stores 8443. libcurl refuses ports above 65535, so the cast loses
  // nothing.
  if (auto port = get_part(handle, CURLUPART_PORT, CURLU_NO_DEFAULT_PORT)) {
    url.port_ = static_cast<std::uint16_t>(std::stoul(*port));
  }
  url.path_ = get_part(handle, CURLUPART_PATH).value_or("/");
  url.query_ = get_part(handle, CURLUPART_QUERY);
  url.fragment_ = get_part(handle, CURLUPART_FRAGMENT);
  auto text = get_part(handle, CURLUPART_URL, CURLU_NO_DEFAULT_PORT);
  if (!text) return fail("Geçersiz adres: yazılamadı");
  url.text_ = std::move(*text);
  return url;
}

Result<Url> Url::with_query_pairs(std::span<const std::pair<std::string, std::string>> pairs) const {
  if (pairs.empty()) return *this;
  UrlHandle handle(curl_url());
  if (!handle) return fail("Geçersiz adres: bellek yetersiz");
  if (CURLUcode code = curl_url_set(handle.get(), CURLUPART_URL, text_.c_str(), kParseFlags); code != CURLUE_OK) {
    return std::unexpected(url_error(code));
  }
  // Setting the query replaces the old one, so the old text is put in front: "a=1" with the pair
  // b, 2 gives "a=1&b=2".
  std::string query = query_ && !query_->empty() ? *query_ + "&" : std::string();
  query += form_encode_pairs(pairs);
  // The flags stay 0 because the pairs are already encoded; letting libcurl encode again would
  // turn their "%" into "%25".
  if (CURLUcode code = curl_url_set(handle.get(), CURLUPART_QUERY, query.c_str(), 0); code != CURLUE_OK) {
    return std::unexpected(url_error(code));
  }
  return from_handle(handle.get());
}

std::string percent_decode(std::string_view text) {
  int length = 0;
  char* decoded = curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &length);
  // When libcurl cannot decode, the caller gets the text back as it came.
  if (decoded == nullptr) return std::string(text);
  // Built from the reported length, so a decoded "%00" does not cut the text short.
  std::string out(decoded, static_cast<std::size_t>(length));
  curl_free(decoded);
  return out;
}

// Pairs keep the order of the query, and repeated names are all kept.
std::vector<std::pair<std::string, std::string>> Url::query_pairs() const {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (!query_) return pairs;
  std::string_view rest = *query_;
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    // Skips the empty pieces that "a=1&&b=2" or a leading "&" would give.
    if (pair.empty()) continue;
    // Only the first "=" splits: "a=b=c" gives "a" and "b=c", and a piece without one becomes a
    // name with an empty value.
    const std::size_t equals = pair.find('=');
    const std::string_view name = pair.substr(0, equals);
    const std::string_view value = equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1);
    pairs.emplace_back(form_decode(name), form_decode(value));
  }
  return pairs;
}

// Leaves out user, password, query and fragment; the path is kept whole.
std::string Url::without_secrets() const {
  std::string out = scheme_ + "://" + host_;
  if (port_) out += ":" + std::to_string(*port_);
  return out + path_;
}


std::optional<std::string> query_param(const Url& url, std::string_view name) {
  for (auto& [key, value] : url.query_pairs()) {
    // Names are compared after decoding and with case, and the first match wins: "a=1&a=2" gives
    // "1" for "a". The value can be moved out because the list is a temporary of this loop.
    if (key == name) return std::move(value);
  }
  return std::nullopt;
}

}  // namespace zenvar
