#pragma once

// Serving the window's own origin from the asset set: how a request path finds an asset, the
// content type of the answer, and the content-security policy that every HTML page carries.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "window/asset_set.h"

namespace zenvar {

// The decompressed bytes of the asset with this key, or none when the set has no such key.
// Fails only when the stored bytes do not decompress to the recorded size.
Result<std::optional<std::vector<std::uint8_t>>> find_asset(const AssetSet& set, std::string_view key);

// The key a request path is answered with: one trailing "/" removed, percent-escapes decoded
// (ill-formed UTF-8 becomes U+FFFD), then the path itself, the path with ".html", the path with
// "/index.html", and finally "/index.html", the first that the set holds. None only when the set
// has no page at all.
std::optional<std::string> resolve_request_key(const AssetSet& set, std::string_view request_path);

// Pictures are recognised by their bytes (PNG, WebP); SVG and everything else by the key's
// extension.
std::string content_type_of(std::string_view key, std::span<const std::uint8_t> bytes);

struct ServedAsset {
  std::string key;
  std::string content_type;
  std::optional<std::string> content_security_policy;  // HTML pages only
  std::vector<std::uint8_t> bytes;
};

// Every path of the origin is answered: by its asset, or else by the page. Fails only when the
// set holds no page or an asset is damaged.
Result<ServedAsset> serve_request(const AssetSet& set, std::string_view request_path);

}  // namespace zenvar
