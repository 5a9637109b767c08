#pragma once

// What the bridge's listener, its connection threads and the game's sign-in share, and the
// launcher's services the routes reach through it. The services are handed in, so tests run
// the bridge against recording fakes and a clock of their own.

#include <atomic>
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include <nlohmann/json.hpp>

#include "auth/minecraft_session.h"
#include "foundation/error.h"
#include "foundation/uuid.h"
#include "records/snapshot.h"
#include "records/state.h"

namespace zenvar {

// The requests the bridge sends the core; the core answers each with its state or its refusal.
namespace bridge_command {
struct Snapshot {};
struct GetNews {};  // without a refresh: starts the first fetch, else changes nothing
struct AddLocalAccount {
  std::string name;
};
struct SelectAccount {
  Uuid id;
};
struct AddMicrosoftAccount {
  Account account;
};
}  // namespace bridge_command

using BridgeCommand = std::variant<bridge_command::Snapshot, bridge_command::GetNews,
                                   bridge_command::AddLocalAccount, bridge_command::SelectAccount,
                                   bridge_command::AddMicrosoftAccount>;
using BridgeCoreReply = std::expected<StateReply, std::string>;

// The music service as the game reaches it; each answer is the record as a JSON value.
struct BridgeMusic {
  std::function<Status()> authorize;
  std::function<Status(const std::string& action, std::optional<std::int64_t> value)> control;
  std::function<Result<nlohmann::json>()> status;
  std::function<Result<nlohmann::json>()> now_playing;  // null when nothing plays
};

struct BridgeServices {
  // Sends the command to the core and blocks until it answers.
  std::function<BridgeCoreReply(BridgeCommand)> core;
  // A ready session for the account ("0" and no Xbox id for a local one).
  std::function<Result<MinecraftSession>(const Account&, std::string_view microsoft_client_id)> refresh_session;
  // The browser sign-in; ends with the sign-in's cancel text once `cancel` is set.
  std::function<Result<Account>(std::string_view microsoft_client_id, const std::atomic<bool>& cancel)> sign_in;
  // A remote picture's bytes, from the allowed picture hosts only.
  std::function<Result<std::string>(std::string_view url)> fetch_picture;
  // Installs Iris for the client mod's edition.
  std::function<Status(const std::filesystem::path& data_dir, std::string_view minecraft)> install_iris;
  // The music service, as the interface's own music commands reach it.
  BridgeMusic music;
  std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
  // How long a request's head and body may take to arrive, in all.
  std::chrono::milliseconds request_deadline = std::chrono::seconds(5);
  // The pause between two looks for a signed-in account.
  std::function<void(std::chrono::milliseconds)> pause = [](std::chrono::milliseconds time) {
    std::this_thread::sleep_for(time);
  };
};

// The game's Microsoft sign-in as the status route shows it.
struct BridgeSignIn {
  bool running = false;
  std::shared_ptr<std::atomic<bool>> cancel;
  std::optional<std::string> done;
  std::optional<std::string> error;
};

struct NowPlayingCache {
  std::chrono::steady_clock::time_point fetched;
  nlohmann::json value;
};

struct BridgeContext : std::enable_shared_from_this<BridgeContext> {
  BridgeServices services;
  std::filesystem::path data_dir;
  std::mutex sign_in_lock;
  BridgeSignIn sign_in;
  std::mutex now_playing_lock;
  std::optional<NowPlayingCache> now_playing;
};

}  // namespace zenvar
