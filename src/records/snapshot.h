#pragma once

// What the native side hands to the interface besides the answers particular to one command:
// the state snapshot and its reply envelope, the profile statuses, votes, server status and
// server list answers, and the two enumerations that commands take as arguments.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "foundation/uuid.h"
#include "records/java_status.h"
#include "records/json/codec_fwd.h"
#include "records/news_article.h"
#include "records/profile.h"
#include "records/server_records.h"
#include "records/services/version_manifest.h"
#include "records/state.h"

namespace zenvar {

// Why the launcher could not take its data folder's lock, where the window then shows only that:
// another launcher has the folder, or the folder's file system makes no file locks.
enum class LockRefusal : std::uint8_t { OtherWindow, NoFileLocks };

// The job that holds the core busy: its number, which its texts and its end carry, and for a
// version install the game version it installs, so that a screen drawn anew while it runs can
// show it as its own.
struct BusyJob {
  std::uint64_t number = 0;
  std::optional<std::string> installing;

  friend bool operator==(const BusyJob&, const BusyJob&) = default;
};

struct AppState {
  std::optional<Profile> quick_profile;
  std::vector<Account> accounts;
  std::vector<Profile> profiles;  // custom profiles only
  std::optional<Uuid> selected_account;
  std::optional<Uuid> selected_profile;
  Settings settings;
  std::vector<ManifestVersion> versions;
  std::optional<std::string> selected_version;
  std::string status;
  bool busy = false;
  bool running = false;
  bool game_ready = false;
  bool load_failed = false;
  // The data folder's lock was not taken: this launcher can do nothing but say why (the status).
  std::optional<LockRefusal> lock_refusal;
  std::optional<JavaStatus> java_status;
  bool news_loading = false;
  bool news_error = false;
  std::optional<BusyJob> job;  // while busy

  friend bool operator==(const AppState&, const AppState&) = default;
};

// The answer of the commands that drive the interface's state; `news` is a list only in the
// answer of get_news, and null tells the interface to keep the list it shows. `job` is the number
// of the job the command started, which its texts and its end carry; null when it started none.
struct StateReply {
  AppState state;
  std::optional<std::vector<NewsArticle>> news;
  std::optional<std::uint64_t> job;

  friend bool operator==(const StateReply&, const StateReply&) = default;
};

enum class ProfileStatus : std::uint8_t { Installed, NotInstalled, UpdateAvailable };

struct ServerStatus {
  bool online = false;
  std::optional<std::uint32_t> players;
  std::optional<std::uint32_t> max_players;
  std::optional<std::string> version;
  std::optional<std::string> motd;
  std::optional<std::string> favicon;  // a PNG data URL
  std::optional<std::uint32_t> latency_ms;

  friend bool operator==(const ServerStatus&, const ServerStatus&) = default;
};

struct ServerListReply {
  std::vector<Server> servers;
  std::string source;  // "cache" or "bundled"
};

// The folders that open_folder opens.
enum class FolderTarget : std::uint8_t {
  Root,
  Shared,
  Profile,
  Mods,
  Shaderpacks,
  Schematics,
  Saves,
  Resourcepacks,
  Screenshots,
  Logs,
  Config,
  Backups,
  Zclient,
};

enum class ProfileOperation : std::uint8_t { Play, Backup, Folder };

// Compact texts. The snapshot and the envelope fail only when a Java path is not valid UTF-8.
Result<std::string> serialize_app_state(const AppState& state);
Result<std::string> serialize_state_reply(const StateReply& reply);
std::string serialize_profile_statuses(const std::map<Uuid, ProfileStatus>& statuses);
std::string serialize_votes(const ServerVotes& votes);
std::string serialize_server_status(const ServerStatus& status);
std::string serialize_server_list(const ServerListReply& reply);

json::Value write_json(const BusyJob& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<BusyJob>);
json::Value write_json(const AppState& value);
json::Value write_json(const StateReply& value);
json::Value write_json(ProfileStatus value);
json::Value write_json(LockRefusal value);
json::Value write_json(const ServerStatus& value);
json::Value write_json(const ServerListReply& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ServerStatus>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ServerListReply>);
json::ReadStatus read_json(json::Reader& reader, FolderTarget& out);
json::ReadStatus read_json(json::Reader& reader, ProfileOperation& out);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<AppState>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<StateReply>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ProfileStatus>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<LockRefusal>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<FolderTarget>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ProfileOperation>);

}  // namespace zenvar
