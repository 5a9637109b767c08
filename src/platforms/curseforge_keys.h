#pragma once

// The CurseForge API keys: the user's own key in the credential store, which always wins, and the
// deployment's built-in key as the fallback.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/error.h"
#include "records/json/codec_fwd.h"
#include "platform/credential_store.h"

namespace zenvar {

// The credential entry of the user's key.
inline constexpr std::string_view kCurseForgeKeyService = "ZenvarLauncher.CurseForge";
inline constexpr std::string_view kCurseForgeKeyUser = "api-key";

// The key this deployment was built with (the build setting ZENVARLAUNCHER_CURSEFORGE_API_KEY);
// the program itself carries none, so by default it is empty and only a user's key opens
// CurseForge.
std::string_view deployment_curseforge_key();

// Where the key in force comes from; written "user", "bundled" or "missing".
enum class CurseForgeKeySource { User, BuiltIn, Missing };
std::string_view curseforge_key_source_text(CurseForgeKeySource source);
json::Value write_json(CurseForgeKeySource value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CurseForgeKeySource>);

// The places a key is looked up in: the credential store that holds the user's key, and the
// built-in key. Shared by the commands for the life of the program.
struct CurseForgeKeys {
  std::shared_ptr<platform::CredentialStore> credentials;
  std::string built_in_key = std::string(deployment_curseforge_key());
};

// The user's key exactly as stored; nothing when there is no entry, it is blank after trimming
// white space, or the store cannot be read. Never fails.
std::optional<std::string> read_curseforge_user_key(const CurseForgeKeys& keys);

// The user's key, else the built-in one when it is not blank, else the keyring's error when the
// user's key could not be read (a locked keyring is no missing key), else "CurseForge API
// anahtarı ayarlanmadı. Ayarlar › Gelişmiş bölümünden ekleyin.".
Result<std::pair<std::string, CurseForgeKeySource>> resolve_curseforge_key(const CurseForgeKeys& keys);
CurseForgeKeySource curseforge_key_source(const CurseForgeKeys& keys);

// 20 to 200 bytes, each from "!" to "~"; else "API anahtarı biçimi geçersiz.".
Status check_curseforge_key_format(std::string_view key);

}  // namespace zenvar
