#include "auth/offline_accounts.h"

#include <openssl/evp.h>

#include <algorithm>
#include <string>

#include "foundation/text.h"
#include "foundation/uuid.h"

namespace zenvar {
namespace {

constexpr std::string_view kInvalidName =
    "Oyuncu adı 3–16 karakter olmalı; yalnızca harf, rakam ve alt çizgi kullanılabilir.";
constexpr std::string_view kDigestFailed = "Çevrimdışı oyuncu kimliği hesaplanamadı";
constexpr std::size_t kMinNameLength = 3;
constexpr std::size_t kMaxNameLength = 16;
// The game derives an offline player's profile id from this text followed by the name.
constexpr std::string_view kOfflinePrefix = "OfflinePlayer:";

bool is_name_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_valid_name(std::string_view name) {
  return name.size() >= kMinNameLength && name.size() <= kMaxNameLength && std::ranges::all_of(name, is_name_character);
}

// The name-based version-3 UUID of the name alone: the MD5 digest of "OfflinePlayer:" + name,
// marked with version 3 and the RFC 4122 variant (no namespace is hashed).
Result<Uuid> offline_uuid(std::string_view name) {
  const std::string input = std::string(kOfflinePrefix) + std::string(name);
  Uuid::Bytes bytes{};
  unsigned int size = 0;
  if (EVP_Digest(input.data(), input.size(), bytes.data(), &size, EVP_md5(), nullptr) != 1 || size != bytes.size()) {
    return fail(std::string(kDigestFailed));
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x30);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  return Uuid(bytes);
}

}  // namespace

Result<Account> offline_player(std::string_view name) {
  const std::string_view trimmed = trim_unicode_whitespace(name);
  if (!is_valid_name(trimmed)) return fail(std::string(kInvalidName));
  auto uuid = offline_uuid(trimmed);
  if (!uuid) return std::unexpected(uuid.error());
  return Account{
      .id = Uuid::random_v4(),
      .name = std::string(trimmed),
      .uuid = uuid->to_simple(),
      .kind = AccountKind::Local,
  };
}

std::optional<Account> selected_account(const State& state) {
  if (!state.selected_account) return std::nullopt;
  const auto found = std::ranges::find(state.accounts, *state.selected_account, &Account::id);
  if (found == state.accounts.end()) return std::nullopt;
  return *found;
}

}  // namespace zenvar
