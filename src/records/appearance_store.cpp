/*
 * Reads and writes the user's appearance settings, with validate_preferences as the gate in both
 * directions. Loading runs from the path to raw text, then to a parsed record, then through the
 * value checks; saving checks first and writes last. load_appearance is read_appearance_file with
 * every error swapped for the defaults. The predicates in the unnamed namespace return true for
 * acceptable values, whereas check_startup_ui returns true for a value to refuse.
 */
#include "records/appearance_store.h"

#include "foundation/text.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "foundation/files.h"

namespace zenvar {
namespace {

// The size is part of the type: one name too many does not compile, but a size larger than the
// list would leave an empty entry, and empty text would then pass as a valid choice.
constexpr std::array<std::string_view, 6> kSkins{"mor", "mavi", "orman", "zenvar", "amoled", "custom"};
constexpr std::array<std::string_view, 10> kLanguages{"en", "de", "es", "pt", "fr", "it", "pl", "hi", "ru", "tr"};

template <std::size_t N>
bool is_one_of(std::string_view value, const std::array<std::string_view, N>& allowed) {
  return std::ranges::find(allowed, value) != allowed.end();
}

// Takes the braced lists written at the call sites, from which the template above cannot deduce
// its array size.
bool is_one_of(std::string_view value, std::initializer_list<std::string_view> allowed) {
  return std::ranges::find(allowed, value) != allowed.end();
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }


// Absent, the empty text, or a chat-presence application id: 17 to 20 ASCII digits.
bool is_valid_discord_override(const std::optional<std::string>& id) {
  if (!id || id->empty()) return true;
  return id->size() >= 17 && id->size() <= 20 && std::ranges::all_of(*id, is_ascii_digit);
}

// The interface language may be absent, but discord_language must always be a listed code, so
// empty text there is refused.
bool is_valid_language(const Preferences& p) {
  return (!p.language || is_one_of(*p.language, kLanguages)) && is_one_of(p.discord_language, kLanguages);
}

// "#" and six hexadecimal digits, nothing around them.
bool is_hex_colour(std::string_view colour) {
  // The length test comes first so that colour[0] and substr(1) are in range even for empty text.
  // "#12ab" has 5 characters and stops there.
  return colour.size() == 7 && colour[0] == '#' && std::ranges::all_of(colour.substr(1), is_ascii_hex_digit);
}

bool is_valid_custom_theme(const CustomTheme& theme) {
  // Speed has a lower bound as well: 24 is refused, 25 and 300 pass.
  return is_hex_colour(theme.accent) && is_hex_colour(theme.accent2) && is_hex_colour(theme.background) &&
         is_hex_colour(theme.particle_color) && theme.particle_density <= 100 && theme.particle_speed >= 25 &&
         theme.particle_speed <= 300 && theme.glow <= 100;
}

bool is_valid_ambience(const Ambience& a) {
  return a.volume <= 100 && a.rain <= 100 && a.wind <= 100 && a.birds <= 100 && a.fire <= 100;
}

bool is_valid_music(const Music& m) {
  return m.volume <= 100 && is_one_of(m.repeat, {"all", "one"}) && is_one_of(m.source, {"spotify", "launcher"});
}

bool is_valid_interface_choice(const Preferences& p) {
  // The inner negation is needed because check_startup_ui answers true for a bad value; an absent
  // startup_ui passes.
  return is_one_of(p.ui_mode, {"zclient", "launcher"}) && (!p.startup_ui || !check_startup_ui(*p.startup_ui));
}

}  // namespace

std::filesystem::path appearance_path(const std::filesystem::path& data_dir) { return data_dir / "appearance.json"; }

Preferences load_appearance(const std::filesystem::path& data_dir) {
  return read_appearance_file(data_dir).value_or(default_preferences());
}

Result<Preferences> read_appearance_file(const std::filesystem::path& data_dir) {
  const std::filesystem::path path = appearance_path(data_dir);
  std::error_code error;
  // The link itself is examined, so a dangling link does not count as missing and goes on to
  // read_file. Other failures of this query do too, since only not_found selects the defaults.
  if (std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found) {
    return default_preferences();
  }
  const Result<std::string> text = read_file(path);
  if (!text) return std::unexpected(text.error());
  // The reader's own description of the fault is not shown to the user.
  Result<Preferences> preferences = parse_preferences(*text);
  if (!preferences) return fail("Görünüm ayarları okunamadı.");
  if (Status valid = validate_preferences(*preferences); !valid) return std::unexpected(valid.error());
  return preferences;
}

Status save_appearance_file(const std::filesystem::path& data_dir, const Preferences& preferences) {
  // Checked before any write, so a refused record leaves the stored file as it was.
  if (Status valid = validate_preferences(preferences); !valid) return valid;
  if (Status written = write_atomic(appearance_path(data_dir), serialize_preferences(preferences, json::Form::Pretty));
      !written) {
    return fail("Görünüm kaydedilemedi", written.error());
  }
  return {};
}

// The order decides which message the user sees when several rules are broken. The custom theme is
// checked whatever skin is chosen, so a bad colour blocks a save even with the skin "mavi".
Status validate_preferences(const Preferences& p) {
  if (!is_one_of(p.skin, kSkins)) return fail("Görünüm teması geçersiz.");
  if (!is_valid_discord_override(p.discord_override)) return fail("Discord uygulama kimliği geçersiz.");
  if (!is_valid_language(p)) return fail("Dil seçimi geçersiz.");
  if (!is_one_of(p.launch_behavior, {"minimize", "keep"})) return fail("Oyun başlatma davranışı geçersiz.");
  if (!is_valid_custom_theme(p.custom_theme)) return fail("Özel tema değerleri geçersiz.");
  if (!is_valid_ambience(p.ambience)) return fail("Ambiyans ses düzeyleri geçersiz.");
  if (!is_valid_music(p.music)) return fail("Müzik çalar ayarları geçersiz.");
  if (!is_valid_interface_choice(p)) return fail("Arayüz seçimi geçersiz.");
  return {};
}

bool check_startup_ui(std::string_view startup_ui) { return !is_one_of(startup_ui, {"last", "zclient", "launcher"}); }

}  // namespace zenvar
