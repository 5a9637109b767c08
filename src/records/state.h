#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "foundation/error.h"
#include "foundation/uuid.h"
#include "records/json/codec_fwd.h"
#include "records/profile.h"

namespace zenvar {

enum class AccountKind : std::uint8_t { Local, Microsoft };

struct Account {
  Uuid id;
  std::string name;
  std::string uuid;  // the player's game-profile id as the game receives it
  AccountKind kind = AccountKind::Local;

  friend bool operator==(const Account&, const Account&) = default;
};

// The launcher's chat-presence application id, used when settings.json names none.
inline constexpr std::string_view kBuiltInDiscordClientId = "1302957718406629341";

// The four settings that the interface edits.
struct Settings {
  std::string microsoft_client_id;
  std::string discord_client_id;
  std::string java_path;
  std::uint32_t memory_mb = 0;

  friend bool operator==(const Settings&, const Settings&) = default;
};

// The content of settings.json.
struct State {
  std::vector<Account> accounts;
  std::vector<Profile> profiles;
  std::optional<Uuid> selected_account;
  std::optional<Uuid> selected_profile;
  std::string microsoft_client_id;
  std::string discord_client_id{kBuiltInDiscordClientId};
  std::string java_path;
  std::uint32_t memory_mb = 4096;

  Settings settings() const { return {microsoft_client_id, discord_client_id, java_path, memory_mb}; }

  friend bool operator==(const State&, const State&) = default;
};

Result<State> parse_state(std::string_view text);
std::string serialize_state(const State& state);  // pretty
std::string serialize_account(const Account& account);
std::string serialize_settings(const Settings& settings);

// "Microsoft" or "Local".
std::string_view account_kind_value(AccountKind kind);
// The account as a JSON object value (its keys come out sorted: id, kind, name, uuid).
nlohmann::json account_to_value(const Account& account);

json::ReadStatus read_json(json::Reader& reader, AccountKind& out);
json::ReadStatus read_json(json::Reader& reader, Account& out);
json::ReadStatus read_json(json::Reader& reader, Settings& out);
json::ReadStatus read_json(json::Reader& reader, State& out);
json::Value write_json(AccountKind value);
json::Value write_json(const Account& value);
json::Value write_json(const Settings& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<AccountKind>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Account>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Settings>);
json::Value write_json(const State& value);

}  // namespace zenvar
