/*
 * Judges a Modrinth file record by its name, address, size and digests, in that order, and stops
 * at the first rule that fails. It looks only at the record: the digests are tested for their
 * form, not against any content. The helpers above check_modrinth_file cover the name and the
 * digest syntax.
 */
#include "platforms/modrinth_file_check.h"

#include <algorithm>
#include <array>
#include <string>

#include "foundation/service_hosts.h"
#include "foundation/text.h"

namespace zenvar {
namespace {

constexpr std::size_t kMaxFileNameBytes = 180;

// CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9, whatever the letter case.
bool is_device_name(std::string_view stem) {
  const std::string lower = ascii_lower(stem);
  constexpr std::array<std::string_view, 4> kPlain{"con", "prn", "aux", "nul"};
  if (std::ranges::find(kPlain, lower) != kPlain.end()) return true;
  // The length test comes first, so reading lower[3] stays in range; "com1" matches, while "com0"
  // and "com10" do not.
  return lower.size() == 4 && (lower.starts_with("com") || lower.starts_with("lpt")) && lower[3] >= '1' &&
         lower[3] <= '9';
}

bool is_name_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
         c == '.' || c == '_';
}

bool is_safe_file_name(std::string_view name, std::span<const std::string_view> endings) {
  // The stem ends at the first dot, so "nul.tar.jar" is refused for "nul"; a name without a dot is
  // compared whole.
  if (is_device_name(name.substr(0, name.find('.')))) return false;
  if (name.empty() || name.starts_with('.') || name.size() > kMaxFileNameBytes) return false;
  const std::string lower = ascii_lower(name);
  // Only the name is lowered: "Mod.JAR" matches ".jar", but an ending passed in upper case would
  // match nothing.
  if (std::ranges::none_of(endings, [&](std::string_view ending) { return lower.ends_with(ending); })) return false;
  return name.find("..") == std::string_view::npos && std::ranges::all_of(name, is_name_byte);
}

bool is_hex_of_length(const std::string& text, std::size_t length) {
  return text.size() == length && std::ranges::all_of(text, is_ascii_hex_digit);
}

}  // namespace

Status check_modrinth_file(const ModrinthFile& file, std::span<const std::string_view> endings) {
  if (!is_safe_file_name(file.filename, endings)) return fail("Mod dosya adı güvenli değil.");
  if (!is_modrinth_url(file.url, true)) return fail("Mod dosyası onaylı Modrinth CDN adresinde değil.");
  if (file.size < 1 || file.size > kMaxModFileBytes) return fail("Mod dosya boyutu geçersiz.");
  const Hashes& hashes = file.hashes;
  if (!hashes.sha1 && !hashes.sha512) return fail("Mod sağlama toplamı eksik.");
  // One digest is enough, yet each one present must be well-formed: a good SHA-512 does not excuse
  // a 39-digit SHA-1.
  if ((hashes.sha1 && !is_hex_of_length(*hashes.sha1, 40)) || (hashes.sha512 && !is_hex_of_length(*hashes.sha512, 128))) {
    return fail("Mod sağlama toplamı geçersiz.");
  }
  return {};
}

}  // namespace zenvar
