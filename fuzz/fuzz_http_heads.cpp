// The head of an HTTP answer from any server the launcher talks to, line by line as the transfer
// hands it over, and what the launcher reads from it: the declared length, the redirect target
// resolved against the address asked (and judged by the picture rule), and Modrinth's rate-limit
// headers.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/http_client.h"
#include "foundation/remote_image.h"
#include "foundation/url.h"
#include "platforms/modrinth_api.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view head(reinterpret_cast<const char*>(data), size);
  zenvar::HttpResponse response;
  while (!head.empty()) {
    const std::size_t end = head.find('\n');
    const std::size_t length = end == std::string_view::npos ? head.size() : end + 1;
    zenvar::add_header_line(response, head.substr(0, length));
    head.remove_prefix(length);
  }
  static_cast<void>(response.content_length());
  if (const auto location = response.header("location")) {
    static const auto asked = zenvar::Url::parse("https://cdn.modrinth.com/data/AANobbMI/icon.png");
    if (auto next = asked->resolve(*location)) {
      static_cast<void>(zenvar::is_allowed_image_url(next->text()));
      static_cast<void>(next->without_secrets());
    }
  }
  static_cast<void>(zenvar::modrinth_rate_limit_wait(response.header("retry-after"), response.header("x-ratelimit-reset")));
  return 0;
}
