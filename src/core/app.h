#pragma once

// The launcher state the core thread owns, how it is built at start, and the few operations
// through which it changes: saving the records, setting the status text, building the snapshot.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/command.h"
#include "core/event_channel.h"
#include "core/neighbours.h"
#include "records/core_event.h"
#include "records/java_status.h"
#include "records/news_article.h"
#include "records/services/version_manifest.h"
#include "records/snapshot.h"
#include "records/state.h"

namespace zenvar {

// What a refused save of the records says, its cause in "{}": in general, and for an account that a
// sign-in or a local name was to add.
inline constexpr std::string_view kNotSavedText = "Kaydedilemedi: {}";
inline constexpr std::string_view kAccountNotAddedText = "Hesap eklenemedi: {}";

inline constexpr std::string_view kInstanceLockedText =
    "ZenvarLauncher bu veri klasörüyle zaten açık. Diğer pencereyi kapatın.";

// Why the single-instance lock was not taken, with what the player is told.
struct InstanceLockFailure {
  enum class Reason : std::uint8_t {
    FolderUnusable,  // the data folder or its lock file could not be made or opened
    OtherLauncher,   // another process holds the lock: another launcher has the folder
    NoFileLocks,     // the file system refused the lock itself (ENOLCK without a lock service, EIO…)
  };
  Reason reason;
  std::string text;
};

// What a lock refused by the file system tells: the data folder, the system's reason, and that
// the folder must be on a file system with file locks or chosen elsewhere.
std::string no_file_locks_text(const std::filesystem::path& data_dir, const std::error_code& reason);

// A server the next launch joins.
struct ServerTarget {
  std::string address;
  std::optional<std::uint16_t> port;

  friend bool operator==(const ServerTarget&, const ServerTarget&) = default;
};

struct App {
  App() : App(make_event_channel()) {}

  // Not owned; lives as long as the core thread.
  CoreNeighbours* neighbours = nullptr;

  State records;
  std::filesystem::path data_dir;
  std::vector<ManifestVersion> versions;
  std::optional<ManifestVersion> selected_version;
  std::optional<ManifestVersion> profile_version;
  std::vector<NewsArticle> news;
  std::optional<JavaStatus> java_status;
  std::string status;
  // The status shown is a cancel request's, which lasts only as long as the job it stops.
  bool status_is_cancel_request = false;

  // The interface's form texts.
  std::string account_name;
  std::string profile_name;
  std::string microsoft_client_id_text;
  std::string discord_client_id_text;
  std::string java_path_text;
  std::string memory_text;

  std::optional<ServerTarget> server_target;
  std::optional<std::string> join_address;
  bool join_pending = false;
  bool zclient_launch = false;
  // The job holding busy is a launch: a Java found missing stops it for want of one, where it is
  // the plain answer of a Java check.
  bool launching = false;

  bool busy = false;
  bool running = false;
  bool game_ready = false;
  bool news_loading = false;
  bool news_error = false;
  bool load_failed = false;
  // Why the lock was not taken, when the window shows that in place of the interface.
  std::optional<LockRefusal> lock_refusal;
  // Why settings.json and its backup could not be read at start: a refused save says it again,
  // since it tells the player what to do about the file.
  std::optional<std::string> records_error;
  bool restore_confirmed = false;

  std::vector<Event> pending_events;
  // The number the latest job began with; the next job takes the one after it.
  std::uint64_t last_job = 0;
  // The job whose texts set_status now writes: the one a command is starting, or the one whose
  // event the tick applies. None for a text that belongs to no job.
  std::optional<std::uint64_t> speaking_job;
  // The number of the job that holds busy; meaningful only while busy is set.
  std::uint64_t busy_job = 0;
  // The game version that job installs, when it is a version install.
  std::optional<std::string> busy_installing;
  EventSender event_sender;
  EventReceiver event_receiver;
  CancelFlag cancel_flag = make_cancel_flag();
  std::optional<CompletionSender> completion_reply;
  std::uint64_t revision = 0;
  LockShare instance_lock;  // empty when the lock was not taken
  std::shared_ptr<PresenceChannel> presence;

 private:
  explicit App(std::pair<EventSender, EventReceiver> channel)
      : event_sender(std::move(channel.first)), event_receiver(std::move(channel.second)) {}
};

// Never fails: a failure becomes the status text and load_failed.
App load_app(const std::filesystem::path& data_dir, CoreNeighbours& neighbours);

// The single-instance lock of the data folder. Nothing else is written there before it is held.
std::expected<LockShare, InstanceLockFailure> lock_instance(const std::filesystem::path& data_dir);

// The only way the records are saved and adopted (apart from profile creation and recovery);
// false when refused or failed, with the reason as the status text.
// `failure` says what could not be done when the save fails, its cause in "{}" (kNotSavedText
// unless a change of the player's has a name of its own, such as an account not added).
bool save_records(App& app, State new_records, std::string_view failure = kNotSavedText);

// The status text of a cancel request, shown while the job it stops is still running.
inline constexpr std::string_view kCancelRequestedText = "İptal isteniyor; devam eden indirme tamamlanınca duracak.";

// The only ways the status text changes after start. set_status and show_cancel_request also
// queue a status event, marked with the speaking job's number; a cancel request's text that outlived its job is cleared without one
// (the end of the job brings the snapshot). Whether the status is a cancel request's is known
// by how it was set, never by its words: a job's own text that reads alike stays.
void set_status(App& app, std::string text);
void show_cancel_request(App& app);
void clear_stale_cancel_text(App& app);

State clone_state(const State& state);
AppState build_snapshot(const App& app);

// The records are unusable: load_failed, or no instance lock.
bool records_failed(const App& app);

}  // namespace zenvar
