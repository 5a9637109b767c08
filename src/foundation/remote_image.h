#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "foundation/error.h"
#include "foundation/image_cache.h"
#include "foundation/image_check.h"
#include "foundation/url.h"

namespace zenvar {

inline constexpr std::size_t kMaxImageAddressBytes = 4096;
// Redirects followed within one picture request.
inline constexpr std::size_t kMaxImageRedirects = 4;

// The address rule for pictures, applied to the first address and to every redirect target:
// an absolute HTTPS address without user name, password, explicit port or fragment, on one of
// the allowed picture hosts (GitHub's main web host only with an "assets" path segment).
bool is_allowed_image_url(std::string_view address);

// Follows a redirect only while at most four addresses were visited and the target passes
// is_allowed_image_url.
Status image_redirect_policy(const Url& next, std::span<const Url> visited);

// Downloads one picture from an allowed host, checks it with `check` and answers it as Base64,
// through the cache: a picture stored under the key prefix followed by the address less than
// two minutes ago is answered without a request. Blocks the calling thread; the cache's lock is
// not held during the download.
Result<CachedImage> fetch_image(std::string_view address, std::string_view key_prefix, ImageCheck check,
                                 ImageCache& cache = process_image_cache());

}  // namespace zenvar
