/*
 * Converts the launcher's persistent state, its accounts and its settings between C++ records and
 * JSON. The traits tables name the keys and say how strictly each record is read; the read, write
 * and describe overloads pass them to the record kit, and the functions at the end produce or
 * parse whole texts. State is the content of settings.json and is read leniently about absent
 * keys, while Settings, which the interface edits, refuses keys it does not know.
 */
#include "records/state.h"

#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

// These names are capitalised, unlike the lower-case enumeration names of the snapshot. They are
// stored in settings.json, so changing one would make existing accounts unreadable.
template <>
struct EnumTraits<AccountKind> {
  static constexpr std::array<EnumName<AccountKind>, 2> names{{
      {"Local", AccountKind::Local},
      {"Microsoft", AccountKind::Microsoft},
  }};
};

// No field here asks for Absent::Default, so an account is not quietly completed the way a State
// is.
template <>
struct RecordTraits<Account> : RecordOptions {
  static constexpr std::string_view name = "Account";
  static constexpr auto fields = std::make_tuple(field("id", &Account::id), field("name", &Account::name),
                                                 field("uuid", &Account::uuid), field("kind", &Account::kind));
};

template <>
struct RecordTraits<Settings> : RecordOptions {
  static constexpr std::string_view name = "Settings";
  // A misspelt or extra key fails the read instead of being ignored, so an edit cannot seem
  // accepted while one of its values is dropped.
  static constexpr UnknownKeys unknown_keys = UnknownKeys::Refuse;
  static constexpr auto fields =
      std::make_tuple(field("microsoft_client_id", &Settings::microsoft_client_id),
                      field("discord_client_id", &Settings::discord_client_id),
                      field("java_path", &Settings::java_path), field("memory_mb", &Settings::memory_mb));
};

// Each key may be absent and then takes the member's default from State. A file without memory_mb
// gives 4096, not the 0 that a bare Settings starts with, and one without discord_client_id gives
// the built-in id. A new member should also be marked Absent::Default, or files saved before it
// existed would no longer load.
template <>
struct RecordTraits<State> : RecordOptions {
  static constexpr std::string_view name = "State";
  static constexpr auto fields = std::make_tuple(
      field("accounts", &State::accounts, Absent::Default), field("profiles", &State::profiles, Absent::Default),
      field("selected_account", &State::selected_account, Absent::Default),
      field("selected_profile", &State::selected_profile, Absent::Default),
      field("microsoft_client_id", &State::microsoft_client_id, Absent::Default),
      field("discord_client_id", &State::discord_client_id, Absent::Default),
      field("java_path", &State::java_path, Absent::Default), field("memory_mb", &State::memory_mb, Absent::Default));
};

}  // namespace zenvar::json

namespace zenvar {

json::ReadStatus read_json(json::Reader& reader, AccountKind& out) { return json::read_enum(reader, out); }
json::ReadStatus read_json(json::Reader& reader, Account& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, Settings& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, State& out) { return json::read_record(reader, out); }
json::Value write_json(AccountKind value) { return json::write_enum(value); }
json::Value write_json(const Account& value) { return json::write_record(value); }
json::Value write_json(const Settings& value) { return json::write_record(value); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<AccountKind>) {
  return json::describe_enum<AccountKind>(describer, "AccountKind");
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Account>) {
  return json::describe_record<Account>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Settings>) {
  return json::describe_record<Settings>(describer);
}
// State can be read and written but has no describe_json, unlike the three types above.
json::Value write_json(const State& value) { return json::write_record(value); }

// Text that does not fit the tables comes back as an error in the Result, not as a partly filled
// State.
Result<State> parse_state(std::string_view text) { return json::read_text<State>(text); }
std::string serialize_state(const State& state) { return json::write_text(state, json::Form::Pretty); }
std::string serialize_account(const Account& account) { return json::write_text(account); }
std::string serialize_settings(const Settings& settings) { return json::write_text(settings); }

// Takes the name from the same table as the JSON, so the two cannot drift apart.
std::string_view account_kind_value(AccountKind kind) { return json::enum_name(kind); }

// Starts from the same write_json value as serialize_account, so a change to the Account table
// reaches both.
nlohmann::json account_to_value(const Account& account) { return json::to_generic(write_json(account)); }

}  // namespace zenvar
