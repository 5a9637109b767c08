#pragma once

// The account side's small records outside the main state: a lenient view of the accounts in
// an older settings.json, and the skin cache (one file per looked-up player in `skins`).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "foundation/uuid.h"
#include "records/json/codec_fwd.h"

namespace zenvar {

// One account of a settings file: only its id and its kind, the kind as plain text.
struct AccountRef {
  Uuid id;
  std::string kind;

  friend bool operator==(const AccountRef&, const AccountRef&) = default;
};

// The accounts of a settings.json whatever else it holds; never written.
struct SavedAccounts {
  std::vector<AccountRef> accounts;

  friend bool operator==(const SavedAccounts&, const SavedAccounts&) = default;
};

struct Skin {
  std::string data_url;  // "data:image/png;base64," and the skin's PNG file
  bool slim = false;

  friend bool operator==(const Skin&, const Skin&) = default;
};

// One skin lookup's answer with when it was fetched; an empty skin means the player has none.
struct CachedSkin {
  std::uint64_t fetched = 0;  // whole seconds since the Unix epoch
  std::optional<Skin> skin;

  friend bool operator==(const CachedSkin&, const CachedSkin&) = default;
};

Result<SavedAccounts> parse_saved_accounts(std::string_view text);

Result<CachedSkin> parse_cached_skin(std::string_view text);
std::string serialize_cached_skin(const CachedSkin& entry);  // compact
// The reply of a skin lookup: the compact Skin, or `null` when the player has none.
std::string serialize_skin(const std::optional<Skin>& skin);

// The text without its "-" and with ASCII letters in lower case, when that is exactly 32
// hexadecimal digits; otherwise none (white space too makes the text invalid).
std::optional<std::string> normalize_uuid_text(std::string_view text);

// The player's cache key: the UUID's normalize_uuid_text when it has one; otherwise "name-" and
// the name in lower case when the name is 1 to 16 ASCII letters, digits or underscores;
// otherwise none.
std::optional<std::string> skin_cache_key(std::string_view name, std::optional<std::string_view> uuid);
// The cache file of a key: skins/<key>.json in the data folder.
std::filesystem::path skin_cache_path(const std::filesystem::path& data_dir, std::string_view key);

json::ReadStatus read_json(json::Reader& reader, AccountRef& out);
json::ReadStatus read_json(json::Reader& reader, SavedAccounts& out);
json::ReadStatus read_json(json::Reader& reader, Skin& out);
json::ReadStatus read_json(json::Reader& reader, CachedSkin& out);
json::Value write_json(const Skin& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Skin>);
json::Value write_json(const CachedSkin& value);

}  // namespace zenvar
