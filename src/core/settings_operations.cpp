/*
 * Carries the settings form into the saved records and prepares the launch and Java jobs from the
 * app's state. Saving the form comes first for a Java job, so that job reads the checked path from
 * the records and not the raw text. Both job starters mark the app busy, make a new cancel flag
 * and take a job number before they hand over the job. The result of a Java job comes back through
 * apply_java_status, which may change the records again.
 */
#include "core/settings_operations.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "core/job_start.h"
#include "foundation/text.h"
#include "records/settings_store.h"

namespace zenvar {
namespace {

constexpr std::uint32_t kMinMemoryMb = 1024;
constexpr std::uint32_t kMaxMemoryMb = 32768;

bool is_memory_or_id_digit(char c) { return c >= '0' && c <= '9'; }

// The whole text, untrimmed: an optional "+", then decimal digits only, within 32 bits.
std::optional<std::uint32_t> parse_memory_text(std::string_view text) {
  // from_chars takes no leading "+", so it is removed here. "+4096" gives 4096; "4096 " and "-1"
  // fail the digit check.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::ranges::all_of(text, is_memory_or_id_digit)) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The text is all digits by now, so this catches a number too large for 32 bits, such as
  // 4294967296.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool is_discord_client_id(std::string_view id) {
  return id.size() >= 17 && id.size() <= 20 && std::ranges::all_of(id, is_memory_or_id_digit);
}

// Without a port the address stands alone; "host" with port 25570 becomes "host:25570".
std::string join_address_of(const ServerTarget& target) {
  if (!target.port) return target.address;
  return fmt::format("{}:{}", target.address, *target.port);
}

}  // namespace

bool apply_settings_inputs(App& app) {
  const auto memory = parse_memory_text(app.memory_text);
  if (!memory) {
    set_status(app, "Bellek miktarını MB cinsinden sayı olarak girin.");
    return false;
  }
  // Both bounds are allowed values: 1024 and 32768 pass, 1023 and 32769 don't. The status text
  // below repeats them and must change along with the constants.
  if (*memory < kMinMemoryMb || *memory > kMaxMemoryMb) {
    set_status(app, "Bellek 1024–32768 MB arasında olmalı.");
    return false;
  }
  const std::string discord_id(trim_unicode_whitespace(app.discord_client_id_text));
  // An empty id is accepted, so the field can be left blank; only an id that was typed in must
  // have the right form.
  if (!discord_id.empty() && !is_discord_client_id(discord_id)) {
    set_status(app, "Discord uygulama kimliği 17–20 rakamdan oluşmalıdır.");
    return false;
  }
  // The same checks as the settings save, so the Java path and the client id stored here are
  // ones a launch and a sign-in can use.
  auto checked = validate_settings_fields(Settings{
      .microsoft_client_id = app.microsoft_client_id_text,
      .discord_client_id = discord_id,
      .java_path = app.java_path_text,
      .memory_mb = *memory,
  });
  if (!checked) {
    set_status(app, checked.error().text());
    return false;
  }

  // The edits go to a clone, so the records in use aren't touched by this function before the
  // save.
  State updated = clone_state(app.records);
  updated.memory_mb = checked->memory_mb;
  updated.java_path = std::move(checked->java_path);
  updated.microsoft_client_id = std::move(checked->microsoft_client_id);
  updated.discord_client_id = std::move(checked->discord_client_id);
  // Compared before the save, while app.records still holds the old id and updated hasn't been
  // moved away.
  const bool presence_id_changed = updated.discord_client_id != app.records.discord_client_id;
  if (!save_records(app, std::move(updated))) return false;

  if (presence_id_changed && app.presence) app.presence->send_application_id(app.records.discord_client_id);
  return true;
}

void start_launch(App& app, State records, ManifestVersion version, std::optional<ServerTarget> target,
                  LaunchMode mode) {
  // Both client mod modes count here. ZClientInstall sets zclient and install_only on the job,
  // ZClientPlay sets only zclient, and Normal sets neither.
  app.zclient_launch = mode != LaunchMode::Normal;
  // Built while target is still whole, since its address is moved into the job's join target
  // further down.
  app.join_address = target ? std::optional(join_address_of(*target)) : std::nullopt;
  // Stays set until the first connect the game reports, which the tick then takes for this join
  // and not for a new server.
  app.join_pending = app.join_address.has_value();
  app.busy = true;
  app.launching = true;
  app.game_ready = false;
  // The app and the job share this flag. A new one for each launch keeps a cancel meant for an
  // earlier job from stopping this one.
  app.cancel_flag = make_cancel_flag();
  const std::uint64_t number = begin_job(app);
  set_status(app, "Oyun hazırlanıyor… İlk indirme biraz zaman alabilir.");

  std::optional<JoinTarget> join;
  if (target) join = JoinTarget{.host = std::move(target->address), .port = target->port};
  const bool started = start_core_job(app, number, job::Launch{
                          .events = app.event_sender,
                          .data_dir = app.data_dir,
                          .records = std::move(records),
                          .version = std::move(version),
                          .join = std::move(join),
                          .cancel = app.cancel_flag,
                          .lock = app.instance_lock,
                          .zclient = mode != LaunchMode::Normal,
                          .install_only = mode == LaunchMode::ZClientInstall,
                      });
  // The flag was set before the start, so it is taken back when the job didn't start.
  if (!started) app.launching = false;
}

void start_java_job(App& app, bool install) {
  // A refused form or a failed save ends the call here, with the reason already in the status text
  // and no job state changed.
  if (!apply_settings_inputs(app)) return;
  if (!app.selected_version) {
    set_status(app, "Önce bir Minecraft sürümü seçin.");
    return;
  }
  // Copied, so the selection stays in place when the job takes its version.
  ManifestVersion version = *app.selected_version;
  app.busy = true;
  app.cancel_flag = make_cancel_flag();
  const std::uint64_t number = begin_job(app);
  set_status(app, install ? "Seçilen sürüm için Java kurulumu hazırlanıyor…" : "Java uyumluluğu kontrol ediliyor…");
  start_core_job(app, number, job::Java{
                          .events = app.event_sender,
                          .data_dir = app.data_dir,
                          // The path as saved a moment ago: trimmed and checked.
                          .java_path = app.records.java_path,
                          .version = std::move(version),
                          .cancel = app.cancel_flag,
                          .lock = app.instance_lock,
                          .install = install,
                      });
}

// A missing runtime still returns true, because the check itself worked; its reason is shown and
// kept in java_status. The flag installed tells an installation's result from a plain check, which
// leaves the custom path alone.
bool apply_java_status(App& app, std::expected<JavaStatus, std::string> result, bool installed) {
  if (!result) {
    set_status(app, std::move(result.error()));
    return false;
  }
  if (const auto* ready = std::get_if<JavaReady>(&*result)) {
    if (installed) {
      // The installed runtime is found by itself from now on; a custom path would override it.
      State updated = clone_state(app.records);
      updated.java_path.clear();
      if (!save_records(app, std::move(updated))) return false;
      // Cleared only after the save, so a failed save leaves the path in the form as it was.
      app.java_path_text.clear();
    }
    set_status(app, fmt::format("Java {} hazır: {}. Oyuna Gir ile devam edebilirsiniz.", ready->major,
                                ready->path.string()));
  } else {
    const auto& missing = std::get<JavaMissing>(*result);
    set_status(app, fmt::format("{} Ayarlar › Oyun › Java bölümünden seçim yapabilirsiniz.", missing.reason));
  }
  // Moved last, because ready and missing point into the result.
  app.java_status = std::move(*result);
  return true;
}

}  // namespace zenvar
