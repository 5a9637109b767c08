#include "loaders/loader_json.h"

#include "foundation/files.h"
#include "foundation/text.h"
#include "records/json/document.h"

namespace zenvar {

std::string compact_json(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Result<std::string> checked_utf8(std::string bytes) {
  if (!is_valid_utf8(bytes)) return fail("Yanıt geçerli UTF-8 değil.");
  return bytes;
}

Result<nlohmann::json> read_json_file(const std::filesystem::path& path) {
  auto text = read_file(path);
  if (!text) return std::unexpected(text.error());
  return json::parse_value(*text);
}

}  // namespace zenvar
