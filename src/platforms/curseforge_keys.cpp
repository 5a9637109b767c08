/*
 * Decides which CurseForge key is in force, the user's stored one before the built-in one. The
 * lookups share one reader that keeps "nothing stored" apart from "the store failed"; resolving
 * can report that failure, while the plain read and the source query treat it as no user key.
 * Nothing is remembered here, so each lookup reads the credential store anew.
 */
#include "platforms/curseforge_keys.h"

#include <algorithm>

#include "foundation/text.h"
#include "records/json/record.h"

namespace zenvar::json {

template <>
struct EnumTraits<CurseForgeKeySource> {
  // These texts go into the JSON. BuiltIn is written "bundled", so renaming the enumerator does
  // not change the output.
  static constexpr std::array<EnumName<CurseForgeKeySource>, 3> names{{
      {"user", CurseForgeKeySource::User},
      {"bundled", CurseForgeKeySource::BuiltIn},
      {"missing", CurseForgeKeySource::Missing},
  }};
};

}  // namespace zenvar::json

namespace zenvar {
namespace {

constexpr std::size_t kMinKeyBytes = 20;
constexpr std::size_t kMaxKeyBytes = 200;

bool is_blank(std::string_view text) { return trim_unicode_whitespace(text).empty(); }

}  // namespace

std::string_view deployment_curseforge_key() { return ZENVARLAUNCHER_CURSEFORGE_API_KEY; }

std::string_view curseforge_key_source_text(CurseForgeKeySource source) { return json::enum_name(source); }

json::Value write_json(CurseForgeKeySource value) { return json::write_enum(value); }

json::ShapeRef describe_json(json::Describer& describer, json::Tag<CurseForgeKeySource>) {
  return json::describe_enum<CurseForgeKeySource>(describer, "CurseForgeKeySource");
}

namespace {

// The user's key as stored, none when there is no entry or it is blank, or the store's error.
Result<std::optional<std::string>> stored_user_key(const CurseForgeKeys& keys) {
  auto entry = platform::CredentialEntry::open(kCurseForgeKeyService, kCurseForgeKeyUser);
  if (!entry) return std::unexpected(entry.error());
  auto secret = keys.credentials->read(*entry);
  if (!secret) return std::unexpected(secret.error());
  // A blank entry counts as none, so it cannot hide the built-in key.
  if (!*secret || is_blank(**secret)) return std::optional<std::string>();
  return std::move(*secret);
}

}  // namespace

std::optional<std::string> read_curseforge_user_key(const CurseForgeKeys& keys) {
  return stored_user_key(keys).value_or(std::nullopt);
}

Result<std::pair<std::string, CurseForgeKeySource>> resolve_curseforge_key(const CurseForgeKeys& keys) {
  auto user = stored_user_key(keys);
  // Two tests: the store could be read, and it held a key.
  if (user && *user) return std::pair{std::move(**user), CurseForgeKeySource::User};
  if (!is_blank(keys.built_in_key)) return std::pair{keys.built_in_key, CurseForgeKeySource::BuiltIn};
  // The store's error comes after the built-in key has been tried, so a locked keyring stops only
  // those who have no fallback.
  if (!user) return std::unexpected(user.error());
  return fail("CurseForge API anahtarı ayarlanmadı. Ayarlar › Gelişmiş bölümünden ekleyin.");
}

CurseForgeKeySource curseforge_key_source(const CurseForgeKeys& keys) {
  if (read_curseforge_user_key(keys)) return CurseForgeKeySource::User;
  if (!is_blank(keys.built_in_key)) return CurseForgeKeySource::BuiltIn;
  return CurseForgeKeySource::Missing;
}

Status check_curseforge_key_format(std::string_view key) {
  // The range leaves out spaces, control characters such as line breaks, and bytes outside ASCII,
  // whether char is signed or not.
  const bool printable = std::ranges::all_of(key, [](char c) { return c >= 0x21 && c <= 0x7E; });
  if (key.size() < kMinKeyBytes || key.size() > kMaxKeyBytes || !printable) return fail("API anahtarı biçimi geçersiz.");
  return {};
}

}  // namespace zenvar
