/*
 * Converts account and skin records to and from JSON and works out where a player's cached skin
 * lies on disk. The field tables drive the generic record reader and writer, which the read_json
 * and write_json overloads call for each type; the parse and serialize functions are the
 * text-level entry points. Separately, skin_cache_key turns a UUID or a name into a key, and
 * skin_cache_path turns that key into a file path.
 */
#include "records/account_cache.h"

#include <algorithm>

#include "foundation/text.h"
#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

template <>
struct RecordTraits<AccountRef> : RecordOptions {
  static constexpr std::string_view name = "AccountRef";
  static constexpr auto fields = std::make_tuple(field("id", &AccountRef::id), field("kind", &AccountRef::kind));
};

template <>
struct RecordTraits<SavedAccounts> : RecordOptions {
  static constexpr std::string_view name = "SavedAccounts";
  static constexpr auto fields = std::make_tuple(field("accounts", &SavedAccounts::accounts, Absent::Default));
};

template <>
struct RecordTraits<Skin> : RecordOptions {
  static constexpr std::string_view name = "Skin";
  static constexpr auto fields = std::make_tuple(field("data_url", &Skin::data_url), field("slim", &Skin::slim));
};

template <>
struct RecordTraits<CachedSkin> : RecordOptions {
  static constexpr std::string_view name = "CachedSkin";
  static constexpr auto fields =
      std::make_tuple(field("fetched", &CachedSkin::fetched), field("skin", &CachedSkin::skin, Absent::Optional));
};

}  // namespace zenvar::json

namespace zenvar {
namespace {


// Explicit ASCII ranges keep the locale out of the test and keep dots and path separators out of
// keys built from names.
bool is_player_name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

json::ReadStatus read_json(json::Reader& reader, AccountRef& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, SavedAccounts& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, Skin& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, CachedSkin& out) { return json::read_record(reader, out); }
json::Value write_json(const Skin& value) { return json::write_record(value); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Skin>) {
  return json::describe_record<Skin>(describer);
}
json::Value write_json(const CachedSkin& value) { return json::write_record(value); }

Result<SavedAccounts> parse_saved_accounts(std::string_view text) { return json::read_text<SavedAccounts>(text); }

Result<CachedSkin> parse_cached_skin(std::string_view text) { return json::read_text<CachedSkin>(text); }

std::string serialize_cached_skin(const CachedSkin& entry) { return json::write_text(entry); }

std::string serialize_skin(const std::optional<Skin>& skin) { return json::write_text(skin); }

// Hyphens are dropped wherever they stand before the length is checked, so a 36-character
// hyphenated UUID and its plain 32-digit form, in either case, give the same text.
std::optional<std::string> normalize_uuid_text(std::string_view text) {
  std::string digits = ascii_lower(text);
  std::erase(digits, '-');
  if (digits.size() != 32 || !std::ranges::all_of(digits, is_ascii_hex_digit)) return std::nullopt;
  return digits;
}

// A UUID that normalizes wins; one that does not falls back to the name. "Steve_1" gives
// "name-steve_1", so names differing only in case share a key. A name key has at most 21
// characters and therefore cannot equal a 32-digit UUID key.
std::optional<std::string> skin_cache_key(std::string_view name, std::optional<std::string_view> uuid) {
  if (uuid) {
    if (auto digits = normalize_uuid_text(*uuid)) return digits;
  }
  if (name.empty() || name.size() > 16 || !std::ranges::all_of(name, is_player_name_character)) return std::nullopt;
  return "name-" + ascii_lower(name);
}

// The key enters the file name unchanged; keys from skin_cache_key hold only lowercase letters,
// digits, '_' and '-'.
std::filesystem::path skin_cache_path(const std::filesystem::path& data_dir, std::string_view key) {
  return data_dir / "skins" / (std::string(key) + ".json");
}

}  // namespace zenvar
