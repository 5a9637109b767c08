#pragma once

#include <string>
#include <string_view>

namespace zenvar {

// Standard Base64 (RFC 4648 alphabet) with "=" padding.
std::string base64_encode(std::string_view bytes);

// The URL-safe alphabet ("-" and "_" for "+" and "/") without padding, as OAuth's PKCE and
// similar tokens use it.
std::string base64url_encode_unpadded(std::string_view bytes);

}  // namespace zenvar
