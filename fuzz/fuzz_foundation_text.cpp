// The small readers of outside text in the foundation: addresses, Base64, UUIDs, the headers of
// pictures, archive entry names, relative paths from download lists and service answers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/archive.h"
#include "foundation/base64.h"
#include "foundation/downloads.h"
#include "foundation/files.h"
#include "foundation/image_check.h"
#include "foundation/text.h"
#include "foundation/url.h"
#include "foundation/uuid.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto url = zenvar::Url::parse(text)) static_cast<void>(url->without_secrets());

  if (auto decoded = zenvar::base64_decode(text)) static_cast<void>(zenvar::base64_encode(*decoded));
  if (auto uuid = zenvar::Uuid::parse(text)) {
    if (zenvar::Uuid::parse(uuid->to_string()) != uuid) __builtin_trap();
  }

  if (auto format = zenvar::detect_image_format(text)) static_cast<void>(zenvar::read_image_size(*format, text));
  static_cast<void>(zenvar::check_image("image/png", text));
  static_cast<void>(zenvar::check_sniffed_image("", text));

  static_cast<void>(zenvar::enclosed_entry_path(text));
  static_cast<void>(zenvar::safe_join("/base", text));
  static_cast<void>(zenvar::parse_service_json(text));
  const std::string shown = zenvar::decode_lossy(text);
  if (!zenvar::is_valid_utf8(shown)) __builtin_trap();
  return 0;
}
