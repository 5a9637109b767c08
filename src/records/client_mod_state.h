#pragma once

// The launcher's record of the client mod ZClient: zclient.json in the data folder.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/error.h"
#include "foundation/uuid.h"
#include "records/json/codec_fwd.h"

namespace zenvar {

// The user's decision about one game version's performance mods.
enum class InstallDecision : std::uint8_t { Installed, Declined };

// Every key has a default, so `{}` is the default state.
struct ClientModState {
  std::optional<Uuid> profile;
  std::optional<std::string> loader;     // the mod loader's version
  std::optional<std::string> minecraft;  // the selected game version; left out of the file when empty
  std::map<std::string, InstallDecision> performance;
  std::map<std::string, std::uint32_t> performance_revision;
  bool performance_notice_hidden = false;

  friend bool operator==(const ClientModState&, const ClientModState&) = default;
};

Result<ClientModState> parse_client_mod_state(std::string_view text);
std::string serialize_client_mod_state(const ClientModState& state);  // compact

// zclient.json in the data folder. A missing or unreadable file, or one that does not read,
// gives the default state; the file is left as it is until the next write replaces it.
ClientModState read_zclient_state(const std::filesystem::path& data_dir);
// Replaces zclient.json with the compact record; fails with the error of the atomic write.
Status write_zclient_state(const std::filesystem::path& data_dir, const ClientModState& state);

json::ReadStatus read_json(json::Reader& reader, InstallDecision& out);
json::ReadStatus read_json(json::Reader& reader, ClientModState& out);
json::Value write_json(InstallDecision value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<InstallDecision>);
json::Value write_json(const ClientModState& value);

}  // namespace zenvar
