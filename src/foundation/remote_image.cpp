#include "foundation/remote_image.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "foundation/base64.h"
#include "foundation/http_client.h"
#include "foundation/text.h"

namespace zenvar {
namespace {

constexpr std::string_view kAddressBlocked = "Görsel güvenlik nedeniyle engellendi";
constexpr std::string_view kRedirectRefused = "Görsel yönlendirmesi güvenlik nedeniyle reddedildi";
constexpr std::string_view kDeclaredTooLarge = "Görsel çok büyük.";

// Hosts that pictures may come from, compared exactly with the parsed (lower-case) host.
constexpr std::array<std::string_view, 8> kImageHosts{
    "cdn.modrinth.com",                   // Modrinth's CDN
    "media.forgecdn.net",                 // CurseForge's media CDN
    "raw.githubusercontent.com",          // GitHub's raw content
    "user-images.githubusercontent.com",  // GitHub's user images
    "i.imgur.com",                        // Imgur
    "i.scdn.co",                          // Spotify's image CDNs
    "mosaic.scdn.co",
    "image-cdn-ak.spotifycdn.com",
};
// GitHub's main web host serves pictures only under an "assets" path segment.
constexpr std::string_view kGithubHost = "github.com";

constexpr std::array<std::string_view, 4> kImageTypes{"image/png", "image/jpeg", "image/gif", "image/webp"};

bool has_path_segment(std::string_view path, std::string_view wanted) {
  while (true) {
    const std::size_t slash = path.find('/');
    if (path.substr(0, slash) == wanted) return true;
    if (slash == std::string_view::npos) return false;
    path.remove_prefix(slash + 1);
  }
}

bool is_allowed_image_host(const Url& url) {
  for (std::string_view host : kImageHosts) {
    if (url.host() == host) return true;
  }
  return url.host() == kGithubHost && has_path_segment(url.path(), "assets");
}

bool is_allowed_image_address(const Url& url) {
  return url.scheme() == "https" && !url.has_credentials() && !url.port() && !url.fragment() &&
         is_allowed_image_host(url);
}

std::optional<Url> parse_allowed_image_url(std::string_view address) {
  auto url = Url::parse(address);
  if (!url || !is_allowed_image_address(*url)) return std::nullopt;
  return std::move(*url);
}

HttpClientConfig image_http_client_config() {
  HttpClientConfig config;
  config.user_agent = std::string(kUserAgent) + " (" + std::string(kContactAddress) + ")";
  config.connect_timeout = std::chrono::seconds(10);
  config.total_timeout = std::chrono::seconds(30);
  config.redirect_policy = image_redirect_policy;
  return config;
}

// The declared media type without parameters, trimmed and in lower case; a header that is
// missing or holds anything but visible ASCII and tabs counts as empty.
std::string normalised_content_type(const std::optional<std::string>& header) {
  if (!header) return {};
  for (unsigned char c : *header) {
    if (c != '\t' && (c < 0x20 || c > 0x7e)) return {};
  }
  std::string_view type = std::string_view(*header).substr(0, header->find(';'));
  const std::size_t first = type.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  type = type.substr(first, type.find_last_not_of(" \t") - first + 1);
  return ascii_lower(type);
}

bool is_image_type(std::string_view type) {
  for (std::string_view known : kImageTypes) {
    if (type == known) return true;
  }
  return false;
}

// Checks the answer's status, declared length and type before any of the body is read, then
// keeps at most one byte more than the limit, so that the picture check sees an oversized body
// without the whole of it being downloaded.
class ImageResponseHandler final : public ResponseHandler {
 public:
  Status on_response(const HttpResponse& response) override {
    if (is_error_status(response.status)) return std::unexpected(http_status_error(response));
    if (const auto length = response.content_length(); length && *length > kMaxImageBytes) {
      return fail(std::string(kDeclaredTooLarge));
    }
    content_type_ = normalised_content_type(response.header("content-type"));
    if (!is_image_type(content_type_)) return fail(std::string(kImageTypeRefused));
    return {};
  }

  Status on_body(std::string_view piece) override {
    body_.append(piece.substr(0, kMaxImageBytes + 1 - body_.size()));
    return {};
  }

  bool done() const override { return body_.size() > kMaxImageBytes; }

  const std::string& content_type() const { return content_type_; }
  const std::string& body() const { return body_; }

 private:
  std::string content_type_;
  std::string body_;
};

}  // namespace

bool is_allowed_image_url(std::string_view address) { return parse_allowed_image_url(address).has_value(); }

Status image_redirect_policy(const Url& next, std::span<const Url> visited) {
  if (visited.size() > kMaxImageRedirects || !is_allowed_image_address(next)) {
    return fail(std::string(kRedirectRefused));
  }
  return {};
}

Result<CachedImage> fetch_image(std::string_view address, std::string_view key_prefix, ImageCheck check,
                                 ImageCache& cache) {
  const std::string key = std::string(key_prefix) + std::string(address);
  const auto url = address.size() > kMaxImageAddressBytes ? std::nullopt : parse_allowed_image_url(address);
  if (!url) return fail(std::string(kAddressBlocked));
  if (auto cached = cache.find(key)) return std::move(*cached);

  auto client = HttpClient::create(image_http_client_config());
  if (!client) return std::unexpected(std::move(client.error()));
  HttpRequest request;
  request.url = *url;
  ImageResponseHandler handler;
  if (auto sent = client->send(request, handler); !sent) return std::unexpected(std::move(sent.error()));

  auto mime = check(handler.content_type(), handler.body());
  if (!mime) return std::unexpected(std::move(mime.error()));
  CachedImage image{std::move(*mime), base64_encode(handler.body())};
  cache.store(key, image);
  return image;
}

}  // namespace zenvar
