#pragma once

// The two rules the native side applies to a profile's appearance: which appearances a new
// profile may bring, and the built-in pictures it gets where it brings none.

#include <string_view>

#include "foundation/error.h"
#include "records/profile.h"

namespace zenvar {

// Pictures of the interface itself, each allowed only in its own place.
inline constexpr std::string_view kBuiltInProfileIcon = "builtin:profile-icon";
inline constexpr std::string_view kBuiltInProfileBackground = "builtin:profile-background";

// Accepts an appearance whose description has at most 300 characters and no control character
// but the line feed, and whose icon and background are each absent, their own built-in picture,
// or a "data:image/png;base64," URL of a PNG within the limits: a text of at most 7,000,000 bytes,
// strict standard Base64, at most 5 MiB decoded, at most 1920 × 1080 pixels decoded in at most
// 32 MiB of memory, and exactly 128 × 128 for the icon. Otherwise the first rule's message, the
// Base64 decoder's or the PNG decoder's. The picture is decoded only to be checked.
Status validate_profile_appearance(const Appearance& appearance);

// The appearance with the built-in icon and background put where it has none.
Appearance with_default_appearance(Appearance appearance);

}  // namespace zenvar
