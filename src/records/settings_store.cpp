/*
 * Loads and saves the launcher's state as a main file and a backup in the data folder, and checks
 * settings and text fields that a user enters. Loading prefers the main file, turns to the backup
 * when the main one cannot be read or parsed, and writes nothing itself. Saving stops at the first
 * step that fails and replaces the main file last. The checks are separate from saving, so callers
 * have to run them first.
 */
#include "records/settings_store.h"

#include <algorithm>

#include <fmt/format.h>

#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/uuid.h"
#include "platform/java_executable.h"

namespace zenvar {
namespace {

constexpr std::string_view kSettingsFile = "settings.json";
constexpr std::string_view kBackupFile = "settings.json.bak";

// Uses the form of `exists` that does not throw; an error while looking counts as absent.
bool has_metadata(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

// The state that one of the two files holds, or why it cannot be read or parsed.
Result<State> read_settings_state(const std::filesystem::path& file) {
  auto text = read_file(file, kMaxSettingsFileBytes);
  if (!text) return std::unexpected(text.error());
  return parse_state(*text);
}

// Accepts ASCII digits only, and is true for an empty text, so the caller tests the length itself.
bool is_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An empty path is allowed and means that no custom Java is set. The checks on the text come
// first, so the disk is touched only for a plausible absolute path.
bool is_allowed_java_path(std::string_view path_text) {
  if (path_text.empty()) return true;
  if (path_text.size() > 32768 || has_control_character(path_text)) return false;
  // A leading backslash names a network share or a device rather than a local file.
  if (path_text.starts_with('\\')) return false;
  const std::filesystem::path path(path_text);
  if (!path.is_absolute()) return false;
  // With an error code a missing or unreachable file gives false instead of an exception.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  const std::string file_name = path.filename().string();
  const auto names = platform::java_executable_names();
  // The name must match a whole entry of the platform's list, letter case aside: if the list has
  // `java`, then `JAVA` passes and `java2` does not.
  return std::any_of(names.begin(), names.end(),
                     [&](std::string_view name) { return equals_ignoring_ascii_case(file_name, name); });
}

}  // namespace

Result<LoadedSettings> load_settings(const std::filesystem::path& data_dir) {
  const std::filesystem::path main_file = data_dir / kSettingsFile;
  const std::filesystem::path backup_file = data_dir / kBackupFile;
  // Neither file exists on a first start, which is not an error: the caller gets default settings.
  if (!has_metadata(main_file) && !has_metadata(backup_file)) return LoadedSettings{};

  // If only the backup exists, this read fails and the code goes on to the backup below.
  Result<State> main_state = read_settings_state(main_file);
  if (main_state) return LoadedSettings{std::move(*main_state), false};
  // Without a backup nothing else can be read, and nothing is removed for the player: what went
  // wrong is the main file's, and moving that file out of the way starts with empty settings.
  if (!has_metadata(backup_file)) {
    return fail(fmt::format("Ayar dosyası okunamadı ve kurtarma kopyası yok; dosyalar korunuyor. Boş ayarlarla "
                            "başlamak için {} dosyasını yeniden adlandırın ya da kaldırın.",
                            decode_lossy(main_file.native())),
                main_state.error());
  }
  // Reading and parsing are separate steps here because each failure has its own message. Both
  // pass on the backup's error, not the main file's.
  auto backup_text = read_file(backup_file, kMaxSettingsFileBytes);
  if (!backup_text) {
    return fail("Ayar dosyası okunamadı ve kurtarma kopyası yok; dosyalar korunuyor.", backup_text.error());
  }
  auto backup_state = parse_state(*backup_text);
  if (!backup_state) {
    return fail("Ayar dosyası ve kurtarma kopyası okunamadı; dosyalar korunuyor.", backup_state.error());
  }
  // The flag is true because the state came from the backup; the main file is left as it is.
  return LoadedSettings{std::move(*backup_state), true};
}

Status write_settings_file(const State& state, const std::filesystem::path& data_dir,
                           const ProfileMarkerWriter& write_profile_marker) {
  if (auto created = create_folders(data_dir); !created) return created;
  // Serialized once, so that the backup and the main file get identical bytes.
  const std::string bytes = serialize_state(state);
  // Markers come before the settings files: if one cannot be written, both settings files stay as
  // they were.
  for (const Profile& profile : state.profiles) {
    if (auto written = write_profile_marker(data_dir, profile); !written) return written;
  }
  // A main file that no longer reads is kept aside rather than lost to the save.
  if (auto current = read_file(data_dir / kSettingsFile, kMaxSettingsFileBytes); current && !parse_state(*current)) {
    // The random part of the name keeps a new copy from replacing an earlier one. If this copy
    // fails, the save stops before the main file is overwritten.
    const std::string copy_name = "settings.corrupt-" + Uuid::random_v4().to_string() + ".json";
    if (auto copied = write_atomic(data_dir / copy_name, *current); !copied) return copied;
  }
  // The backup gets the new state, not the previous one. If this write fails, the main file is
  // untouched; if only the next one fails, the backup already holds the new state.
  if (auto backup = write_atomic(data_dir / kBackupFile, bytes); !backup) return backup;
  return write_atomic(data_dir / kSettingsFile, bytes);
}

// Returns a trimmed copy and leaves the argument alone, so the caller must store the result.
// Trimming comes first, so an id of spaces only counts as not set.
Result<Settings> validate_settings_fields(const Settings& settings) {
  Settings trimmed{std::string(trim_unicode_whitespace(settings.microsoft_client_id)),
                   std::string(trim_unicode_whitespace(settings.discord_client_id)),
                   std::string(trim_unicode_whitespace(settings.java_path)), settings.memory_mb};
  // Both ends are allowed: 1024 and 32768 pass, 1023 and 32769 do not.
  if (trimmed.memory_mb < 1024 || trimmed.memory_mb > 32768) return fail("Bellek 1024–32768 MB arasında olmalı.");
  if (!trimmed.microsoft_client_id.empty() && !Uuid::parse(trimmed.microsoft_client_id)) {
    return fail("Microsoft uygulama kimliği geçersiz");
  }
  const std::string& discord = trimmed.discord_client_id;
  // An id that is given needs 17 to 20 digits; the length in bytes is enough, as anything but
  // ASCII digits is refused.
  if (!discord.empty() && (discord.size() < 17 || discord.size() > 20 || !is_digits(discord))) {
    return fail("Discord uygulama kimliği geçersiz.");
  }
  if (!is_allowed_java_path(trimmed.java_path)) {
    return fail("Özel Java yolu yerel, mutlak bir java dosyası olmalı.");
  }
  return trimmed;
}

// Trimming only serves the test for emptiness. The limit applies to the text as given, outer
// spaces included, and counts scalar values rather than bytes: "é" as one code point is 1, not 2.
Status validate_text_field(std::string_view text, std::size_t max_characters) {
  if (trim_unicode_whitespace(text).empty() || count_scalar_values(text) > max_characters ||
      has_control_character(text)) {
    return fail("Metin alanı geçersiz.");
  }
  return {};
}

}  // namespace zenvar
