/*
 * Answers a request path with an asset's bytes, content type and, for HTML, its policy. The path
 * is first resolved to a key that the set holds, then that asset is decompressed, and its type is
 * judged from key and bytes together. Nothing is cached, so each request decompresses its asset
 * again. Lookups are binary searches and depend on the set being sorted by key.
 */
#include "window/asset_server.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

#include "foundation/text.h"
#include "foundation/url.h"
#include "window/content_policy.h"

namespace zenvar {
namespace {

constexpr std::string_view kPageKey = "/index.html";

const EmbeddedAsset* find_entry(const AssetSet& set, std::string_view key) {
  const auto found = std::lower_bound(set.assets.begin(), set.assets.end(), key,
                                      [](const EmbeddedAsset& asset, std::string_view wanted) { return asset.key < wanted; });
  // lower_bound gives the first key not below the wanted one, so equality still has to be tested:
  // "/b" among "/a" and "/c" lands on "/c" and gives null. The pointer refers into the set.
  return found != set.assets.end() && found->key == key ? &*found : nullptr;
}

bool starts_with_bytes(std::span<const std::uint8_t> bytes, std::string_view prefix, std::size_t offset = 0) {
  // Checked before the iterator is advanced, so short or empty content is simply no match.
  if (bytes.size() < offset + prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                    [](char expected, std::uint8_t actual) { return static_cast<std::uint8_t>(expected) == actual; });
}

struct ExtensionType {
  std::string_view extension;
  std::string_view type;
};

constexpr std::array<ExtensionType, 6> kTypesByExtension{{
    {".html", "text/html"},
    {".js", "text/javascript"},
    {".css", "text/css"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".webp", "image/webp"},
}};

}  // namespace

Result<std::optional<std::vector<std::uint8_t>>> find_asset(const AssetSet& set, std::string_view key) {
  const EmbeddedAsset* asset = find_entry(set, key);
  if (asset == nullptr) return std::optional<std::vector<std::uint8_t>>();
  std::vector<std::uint8_t> bytes(asset->size);
  std::size_t decoded = bytes.size();
  const auto result = BrotliDecoderDecompress(asset->brotli.size(), reinterpret_cast<const std::uint8_t*>(asset->brotli.data()),
                                              &decoded, bytes.data());
  // An error means damaged content, while an unknown key returned an empty optional above; callers
  // can tell the two apart.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset->size) {
    return fail("Arayüz dosyası bozuk: " + std::string(key));
  }
  return std::optional(std::move(bytes));
}

std::optional<std::string> resolve_request_key(const AssetSet& set, std::string_view request_path) {
  // "/" becomes empty and ends as "/index.html"; "/help/" becomes "/help", then tries "/help.html"
  // and "/help/index.html". The first character is dropped unchecked below, so a path has to begin
  // with "/".
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string path = decode_lossy(percent_decode(request_path));
  if (!path.empty()) path.erase(0, 1);  // the leading "/"
  if (path.empty()) path = "index.html";
  const std::string key = "/" + path;
  for (std::string candidate : {key, key + ".html", key + "/index.html", std::string(kPageKey)}) {
    if (find_entry(set, candidate) != nullptr) return candidate;
  }
  return std::nullopt;
}

std::string content_type_of(std::string_view key, std::span<const std::uint8_t> bytes) {
  if (!key.ends_with(".svg")) {
    if (starts_with_bytes(bytes, "\x89PNG\r\n\x1a\n")) return "image/png";
    // RIFF is a container that other formats share, so the tag at byte 8 has to match as well.
    if (starts_with_bytes(bytes, "RIFF") && starts_with_bytes(bytes, "WEBP", 8)) return "image/webp";
  }
  for (const auto& [extension, type] : kTypesByExtension) {
    if (key.ends_with(extension)) return std::string(type);
  }
  return "application/octet-stream";
}

Result<ServedAsset> serve_request(const AssetSet& set, std::string_view request_path) {
  auto key = resolve_request_key(set, request_path);
  if (!key) return fail("Arayüz sayfası bu derlemede yok");
  auto bytes = find_asset(set, *key);
  if (!bytes) return std::unexpected(bytes.error());
  // The inner optional needs no check, since the key was just found in this set. The initialisers
  // run in order, so the type is read from the bytes before they are moved out.
  ServedAsset served{.key = *key, .content_type = content_type_of(*key, **bytes), .bytes = std::move(**bytes)};
  if (key->ends_with(".html")) served.content_security_policy = html_page_policy(set, *key);
  return served;
}

}  // namespace zenvar
