/*
 * Gives the client mod's state its JSON form and keeps it in zclient.json. The trait tables hold
 * the keys and enum spellings, the read_json and write_json overloads hand them to the generic
 * code, and the last two functions add the file access. Reading hides every failure behind the
 * default state, while writing reports it.
 */
#include "records/client_mod_state.h"

#include "foundation/files.h"
#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

// This and the next specialization must stay above the functions that use them, because a
// specialization has to be declared before its first instantiation.
template <>
struct EnumTraits<InstallDecision> {
  static constexpr std::array<EnumName<InstallDecision>, 2> names{{
      {"installed", InstallDecision::Installed},
      {"declined", InstallDecision::Declined},
  }};
};

template <>
struct RecordTraits<ClientModState> : RecordOptions {
  static constexpr std::string_view name = "ClientModState";
  // The quoted keys are the file format; members are bound by pointer, so a member can be renamed
  // without changing its key.
  static constexpr auto fields = std::make_tuple(
      field("profile", &ClientModState::profile, Absent::Default),
      field("loader", &ClientModState::loader, Absent::Default),
      field("minecraft", &ClientModState::minecraft, Absent::Default).omitted_when_empty(),
      field("performance", &ClientModState::performance, Absent::Default),
      field("performance_revision", &ClientModState::performance_revision, Absent::Default),
      field("performance_notice_hidden", &ClientModState::performance_notice_hidden, Absent::Default));
};

}  // namespace zenvar::json

namespace zenvar {
namespace {

// Shared by the reader and the writer so that both use the same file.
std::filesystem::path zclient_state_file(const std::filesystem::path& data_dir) { return data_dir / "zclient.json"; }

}  // namespace

json::ReadStatus read_json(json::Reader& reader, InstallDecision& out) { return json::read_enum(reader, out); }
json::ReadStatus read_json(json::Reader& reader, ClientModState& out) { return json::read_record(reader, out); }
json::Value write_json(InstallDecision value) { return json::write_enum(value); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<InstallDecision>) {
  return json::describe_enum<InstallDecision>(describer, "InstallDecision");
}
json::Value write_json(const ClientModState& value) { return json::write_record(value); }

Result<ClientModState> parse_client_mod_state(std::string_view text) {
  return json::read_text<ClientModState>(text);
}

std::string serialize_client_mod_state(const ClientModState& state) { return json::write_text(state); }

ClientModState read_zclient_state(const std::filesystem::path& data_dir) {
  const auto text = read_file(zclient_state_file(data_dir));
  // A caller cannot tell this from a stored default state, and writing the result back replaces
  // whatever the file held.
  if (!text) return {};
  return parse_client_mod_state(*text).value_or(ClientModState{});
}

Status write_zclient_state(const std::filesystem::path& data_dir, const ClientModState& state) {
  return write_atomic(zclient_state_file(data_dir), serialize_client_mod_state(state));
}

}  // namespace zenvar
