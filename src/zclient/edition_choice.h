#pragma once

// The client mod's state as the launcher uses it: the edition to play, the list of editions the
// interface shows, the performance decision per edition and the notice flag. zclient.json is read
// whole and replaced whole; every change of it in this process goes through update_zclient_state.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "foundation/uuid.h"
#include "records/client_mod_state.h"
#include "records/json/codec_fwd.h"
#include "zclient/editions.h"

namespace zenvar {

// One edition as the interface shows it.
struct ZClientVersionStatus {
  std::string minecraft;
  bool ready = false;
  bool installed = false;
  bool selected = false;
  std::optional<InstallDecision> performance;

  friend bool operator==(const ZClientVersionStatus&, const ZClientVersionStatus&) = default;
};

json::Value write_json(const ZClientVersionStatus& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ZClientVersionStatus>);
// The edition list as the commands answer it: a compact JSON array in table order.
std::string serialize_edition_list(const std::vector<ZClientVersionStatus>& list);

// Reads zclient.json, lets `change` edit it and writes it back atomically. Changes made in this
// process one after another, never interleaved; the write's error is the result.
Status update_zclient_state(const std::filesystem::path& data_dir, const std::function<void(ClientModState&)>& change);

// The recorded edition while it is ready, else the default edition.
ZClientEdition zclient_selected_version(const std::filesystem::path& data_dir);
// Records a ready edition; refuses one that is not ready or not in the table, writing nothing.
Status select_zclient_version(const std::filesystem::path& data_dir, std::string_view minecraft);

// The game's client jar of this version and the client mod's jar are both regular files.
bool zclient_edition_installed(const std::filesystem::path& data_dir, std::string_view minecraft);
// Installed (with the current revision and the required jars present), declined, or nothing.
std::optional<InstallDecision> zclient_performance_status(const std::filesystem::path& data_dir,
                                                         const ClientModState& state, std::string_view minecraft);
std::vector<ZClientVersionStatus> list_zclient_editions(const std::filesystem::path& data_dir);

bool zclient_notice_hidden(const std::filesystem::path& data_dir);
Status set_zclient_notice_hidden(const std::filesystem::path& data_dir, bool hidden);

// A launcher profile an older installation linked to the client mod; never the client mod's own.
std::optional<Uuid> zclient_linked_profile(const std::filesystem::path& data_dir);

// The client mod's jar in a mods folder: the entry whose name is ZClient.jar in any ASCII case.
std::optional<std::filesystem::path> find_client_mod_jar(const std::filesystem::path& mods);

// A path that exists and is no folder, a link followed; an error of the check counts as absent.
bool is_existing_file(const std::filesystem::path& path);

}  // namespace zenvar
