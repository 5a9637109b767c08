/*
 * Turns a server's JSON answer to a status ping into a ServerStatus and accepts a value of any
 * shape. Lookups that miss yield a shared null, so a field that is absent or of the wrong type
 * stays unset instead of failing the whole answer. Text takes a fixed path: flatten, strip the
 * codes and blank lines, then cut to the length limit.
 */
#include "community/server_status.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "community/community_text.h"
#include "foundation/text.h"

namespace zenvar {
namespace {

constexpr std::string_view kSectionSign = "\xC2\xA7";

// Returns a reference so that lookups can be chained: a missing "version" gives null, and asking
// null for "name" gives null again. A found member is valid only as long as the object searched.
const nlohmann::json& member(const nlohmann::json& object, const char* key) {
  static const nlohmann::json null_value;
  if (!object.is_object()) return null_value;
  const auto found = object.find(key);
  return found == object.end() ? null_value : *found;
}

std::optional<std::uint32_t> player_count(const nlohmann::json& value) {
  // Only exact whole numbers count: negative ones and those with a fraction or exponent do not.
  if (value.is_number_unsigned()) {
    return static_cast<std::uint32_t>(std::min(value.get<std::uint64_t>(), kMaxPlayerCount));
  }
  // The library also reports true here for unsigned numbers, so these are handled first and large
  // ones are not read as signed.
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value.get<std::int64_t>(), kMaxPlayerCount));
  }
  return std::nullopt;
}

// Removes each section sign with the one character after it.
std::string without_formatting_codes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t sign = text.find(kSectionSign);
    out.append(text.substr(0, sign));
    if (sign == std::string_view::npos) break;
    text.remove_prefix(sign + kSectionSign.size());
    // A character may take several bytes, so its size is measured. In "§§a" the second sign is the
    // character removed, which leaves "a".
    text.remove_prefix(first_scalar_values(text, 1).size());
  }
  return out;
}

}  // namespace

// Pieces are joined without a separator: {"text":"A","extra":["B","C"]} gives "ABC".
void flatten_motd(const nlohmann::json& value, std::string& out) {
  if (value.is_string()) {
    out += value.get_ref<const std::string&>();
  } else if (value.is_array()) {
    for (const auto& element : value) flatten_motd(element, out);
  } else if (value.is_object()) {
    if (const auto text = value.find("text"); text != value.end()) flatten_motd(*text, out);
    if (const auto extra = value.find("extra"); extra != value.end()) flatten_motd(*extra, out);
  }
}

std::string clean_status_text(std::string_view text) {
  // Codes go first, so that a line made only of codes becomes empty and is dropped below.
  const std::string plain = without_formatting_codes(text);
  std::string out;
  std::string_view rest = plain;
  for (;;) {
    const std::size_t feed = rest.find('\n');
    std::string_view line = rest.substr(0, feed);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = trim_unicode_whitespace(line);
    if (!line.empty()) {
      if (!out.empty()) out += '\n';
      out.append(line);
    }
    if (feed == std::string_view::npos) break;
    rest.remove_prefix(feed + 1);
  }
  return out;
}

ServerStatus parse_server_status(const nlohmann::json& answer, std::uint32_t latency_ms) {
  ServerStatus status;
  std::string motd;
  flatten_motd(member(answer, "description"), motd);
  // Cutting after cleaning keeps codes from using up the limit. The result is copied into a string
  // before the temporary it points into is destroyed.
  motd = std::string(first_scalar_values(clean_status_text(motd), kMaxMotdCharacters));
  if (!motd.empty()) status.motd = std::move(motd);

  if (const auto& favicon = member(answer, "favicon"); favicon.is_string()) {
    const auto& text = favicon.get_ref<const std::string&>();
    if (text.size() >= kMinFaviconBytes && text.size() <= kMaxFaviconBytes && text.starts_with(kFaviconPrefix)) {
      status.favicon = text;
    }
  }
  const auto& players = member(answer, "players");
  status.players = player_count(member(players, "online"));
  status.max_players = player_count(member(players, "max"));
  if (const auto& name = member(member(answer, "version"), "name"); name.is_string()) {
    status.version = std::string(first_scalar_values(clean_status_text(name.get_ref<const std::string&>()),
                                                     kMaxVersionCharacters));
  }
  // Any answer counts as online, even one without a usable field.
  status.online = true;
  status.latency_ms = std::min(latency_ms, kMaxLatencyMs);
  return status;
}


}  // namespace zenvar
