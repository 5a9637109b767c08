/*
 * Turns the state snapshot, its reply envelope and the smaller answers into JSON text, and reads
 * the two enumerations that arrive as command arguments. The traits tables come first and pair
 * JSON names with members or enumerators; the overloads below hand those tables to the record kit,
 * and the serialize functions turn the resulting values into text. The tables must stay above the
 * overloads, because C++ requires an explicit specialization to be declared before the first use
 * that would instantiate the template.
 */
#include "records/snapshot.h"

#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

// BusyJob is never sent alone here: it travels as the job member of AppState, which is why it has
// write and describe overloads but no serialize function.
template <>
struct RecordTraits<BusyJob> : RecordOptions {
  static constexpr std::string_view name = "BusyJob";
  static constexpr auto fields =
      std::make_tuple(field("number", &BusyJob::number), field("installing", &BusyJob::installing));
};

// The strings are the keys the interface sees, so renaming a member is harmless here while
// renaming a string changes the protocol. A new AppState member needs its own field entry to reach
// the interface. The settings go out as one nested object, unlike in settings.json, where the same
// four values lie flat beside the accounts and profiles.
template <>
struct RecordTraits<AppState> : RecordOptions {
  static constexpr std::string_view name = "AppState";
  static constexpr auto fields = std::make_tuple(
      field("quick_profile", &AppState::quick_profile), field("accounts", &AppState::accounts),
      field("profiles", &AppState::profiles), field("selected_account", &AppState::selected_account),
      field("selected_profile", &AppState::selected_profile), field("settings", &AppState::settings),
      field("versions", &AppState::versions), field("selected_version", &AppState::selected_version),
      field("status", &AppState::status), field("busy", &AppState::busy), field("running", &AppState::running),
      field("game_ready", &AppState::game_ready), field("load_failed", &AppState::load_failed),
      field("lock_refusal", &AppState::lock_refusal), field("java_status", &AppState::java_status),
      field("news_loading", &AppState::news_loading), field("news_error", &AppState::news_error),
      field("job", &AppState::job));
};

// The key job occurs at two levels with different shapes. Inside state it is a BusyJob object
// describing what runs now; here it is the bare number of the job this command started. With job 7
// started and still running, the outer job is 7 and state.job.number is 7 too.
template <>
struct RecordTraits<StateReply> : RecordOptions {
  static constexpr std::string_view name = "StateReply";
  static constexpr auto fields = std::make_tuple(field("state", &StateReply::state), field("news", &StateReply::news),
                                                 field("job", &StateReply::job));
};

// Only online has a value in every status; the other six members are optional, so a reader must be
// ready for each of them to be without one, whatever online says.
template <>
struct RecordTraits<ServerStatus> : RecordOptions {
  static constexpr std::string_view name = "ServerStatus";
  static constexpr auto fields = std::make_tuple(
      field("online", &ServerStatus::online), field("players", &ServerStatus::players),
      field("max_players", &ServerStatus::max_players), field("version", &ServerStatus::version),
      field("motd", &ServerStatus::motd), field("favicon", &ServerStatus::favicon),
      field("latency_ms", &ServerStatus::latency_ms));
};

// The source is plain text in the record, not an enumeration, so no table here checks its
// spelling.
template <>
struct RecordTraits<ServerListReply> : RecordOptions {
  static constexpr std::string_view name = "ServerListReply";
  static constexpr auto fields =
      std::make_tuple(field("servers", &ServerListReply::servers), field("source", &ServerListReply::source));
};

// The row count is written by hand: a new status needs a row and a higher count together, since a
// fourth row in an array of 3 does not compile. The same holds for the other enumeration tables.
template <>
struct EnumTraits<ProfileStatus> {
  static constexpr std::array<EnumName<ProfileStatus>, 3> names{{
      {"installed", ProfileStatus::Installed},
      {"not_installed", ProfileStatus::NotInstalled},
      {"update_available", ProfileStatus::UpdateAvailable},
  }};
};

// Written only as part of AppState, where it is optional; the interface chooses its explanation by
// these names.
template <>
struct EnumTraits<LockRefusal> {
  static constexpr std::array<EnumName<LockRefusal>, 2> names{{
      {"other_window", LockRefusal::OtherWindow},
      {"no_file_locks", LockRefusal::NoFileLocks},
  }};
};

// Here the names are input: a command's folder argument is matched against them by read_enum. A
// new folder needs an enumerator, a row and a count of 14.
template <>
struct EnumTraits<FolderTarget> {
  static constexpr std::array<EnumName<FolderTarget>, 13> names{{
      {"root", FolderTarget::Root},
      {"shared", FolderTarget::Shared},
      {"profile", FolderTarget::Profile},
      {"mods", FolderTarget::Mods},
      {"shaderpacks", FolderTarget::Shaderpacks},
      {"schematics", FolderTarget::Schematics},
      {"saves", FolderTarget::Saves},
      {"resourcepacks", FolderTarget::Resourcepacks},
      {"screenshots", FolderTarget::Screenshots},
      {"logs", FolderTarget::Logs},
      {"config", FolderTarget::Config},
      {"backups", FolderTarget::Backups},
      {"zclient", FolderTarget::Zclient},
  }};
};

// Also an argument table. The name folder is an operation here and has nothing to do with the
// FolderTarget names above.
template <>
struct EnumTraits<ProfileOperation> {
  static constexpr std::array<EnumName<ProfileOperation>, 3> names{{
      {"play", ProfileOperation::Play},
      {"backup", ProfileOperation::Backup},
      {"folder", ProfileOperation::Folder},
  }};
};

}  // namespace zenvar::json

namespace zenvar {

json::Value write_json(const BusyJob& value) { return json::write_record(value); }
// The Tag carries only the type, as there is no value to describe. Since BusyJob is a template
// argument of the Tag, argument-dependent lookup also searches this namespace, so the overload can
// be found from generic code in zenvar::json.
json::ShapeRef describe_json(json::Describer& describer, json::Tag<BusyJob>) {
  return json::describe_record<BusyJob>(describer);
}
json::Value write_json(const AppState& value) { return json::write_record(value); }
json::Value write_json(const StateReply& value) { return json::write_record(value); }
json::Value write_json(ProfileStatus value) { return json::write_enum(value); }
json::Value write_json(LockRefusal value) { return json::write_enum(value); }
json::Value write_json(const ServerStatus& value) { return json::write_record(value); }
json::Value write_json(const ServerListReply& value) { return json::write_record(value); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ServerStatus>) {
  return json::describe_record<ServerStatus>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ServerListReply>) {
  return json::describe_record<ServerListReply>(describer);
}
// The two argument enumerations have a reader and no writer; ProfileStatus and LockRefusal are the
// reverse, as they only go out.
json::ReadStatus read_json(json::Reader& reader, FolderTarget& out) { return json::read_enum(reader, out); }
json::ReadStatus read_json(json::Reader& reader, ProfileOperation& out) { return json::read_enum(reader, out); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<AppState>) {
  return json::describe_record<AppState>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<StateReply>) {
  return json::describe_record<StateReply>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ProfileStatus>) {
  return json::describe_enum<ProfileStatus>(describer, "ProfileStatus");
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<LockRefusal>) {
  return json::describe_enum<LockRefusal>(describer, "LockRefusal");
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<FolderTarget>) {
  return json::describe_enum<FolderTarget>(describer, "FolderTarget");
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ProfileOperation>) {
  return json::describe_enum<ProfileOperation>(describer, "ProfileOperation");
}

// Unlike the plain write_text answers below, this one goes through dump_checked and can fail, so a
// caller must look at the Result before using the text.
Result<std::string> serialize_app_state(const AppState& state) {
  return json::dump_checked(write_json(state), json::Form::Compact);
}

// The envelope contains a whole AppState, so it inherits the snapshot's way of failing and needs
// the same checked dump.
Result<std::string> serialize_state_reply(const StateReply& reply) {
  return json::dump_checked(write_json(reply), json::Form::Compact);
}

// Gives one JSON object with profile ids as keys and status names as values, such as an id paired
// with "not_installed". An empty map gives an object without members.
std::string serialize_profile_statuses(const std::map<Uuid, ProfileStatus>& statuses) {
  // JSON object keys must be text, so the ids are converted first. The new map orders its entries
  // by that text, which keeps the output the same for the same statuses.
  std::map<std::string, ProfileStatus> by_text;
  for (const auto& [id, status] : statuses) by_text.emplace(id.to_string(), status);
  return json::write_text(by_text);
}

std::string serialize_votes(const ServerVotes& votes) { return json::write_text(votes); }

std::string serialize_server_status(const ServerStatus& status) { return json::write_text(status); }

std::string serialize_server_list(const ServerListReply& reply) { return json::write_text(reply); }

}  // namespace zenvar
