#pragma once

#include <string>
#include <string_view>

#include "foundation/error.h"

namespace zenvar {

// Standard Base64 (RFC 4648 alphabet) with "=" padding.
std::string base64_encode(std::string_view bytes);

// Standard Base64 read strictly, so that every byte string has exactly one accepted text: only
// the RFC 4648 alphabet (no white space or line breaks), a length that is a multiple of four, "="
// only as the last one or two characters where the length needs it, and zero bits after the
// last byte. Anything else fails with a text naming what is wrong.
Result<std::string> base64_decode(std::string_view text);

// The URL-safe alphabet ("-" and "_" for "+" and "/") without padding, as OAuth's PKCE and
// similar tokens use it.
std::string base64url_encode_unpadded(std::string_view bytes);

}  // namespace zenvar
