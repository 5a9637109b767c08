#pragma once

// The user's appearance and behaviour choices, the content of appearance.json. Reading takes
// any value of the right JSON type and fills every absent key from the defaults below; which
// values the launcher accepts is decided by validate_preferences (appearance_store.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/error.h"
#include "records/json/codec_fwd.h"

namespace zenvar {

// The colours and particle settings of the theme "custom".
struct CustomTheme {
  std::string accent = "#ff5a36";
  std::string accent2 = "#c2185b";
  std::string background = "#0c0a12";
  std::string particle_color = "#ffb454";
  std::uint8_t particle_density = 50;   // percent
  std::uint16_t particle_speed = 100;   // percent of the normal speed
  std::uint8_t glow = 30;               // percent

  friend bool operator==(const CustomTheme&, const CustomTheme&) = default;
};

// Ambient sounds played while the launcher is open; every level is in percent.
struct Ambience {
  std::uint8_t volume = 50;
  bool looped = true;  // when false the sounds fade out after three minutes
  std::uint8_t rain = 60;
  std::uint8_t wind = 25;
  std::uint8_t birds = 40;
  std::uint8_t fire = 0;

  friend bool operator==(const Ambience&, const Ambience&) = default;
};

struct Music {
  std::uint8_t volume = 5;  // percent
  bool muted = false;
  bool autoplay = true;
  bool shuffle = true;
  std::string repeat = "all";  // "all" or "one"
  bool pause_in_game = true;
  bool widget = false;  // closed at the first start; the title bar's note opens it
  bool compact = false;
  std::string source = "launcher";  // "launcher" or "spotify"

  friend bool operator==(const Music&, const Music&) = default;
};

struct Preferences {
  std::string skin = "zenvar";
  bool particles = true;
  bool animations = true;
  bool splash = true;
  bool collapsed = false;
  // The user's chat-presence application id, parked here while chat presence is switched off.
  std::optional<std::string> discord_override;
  std::optional<std::string> language;  // empty until the user has chosen one
  std::string discord_language = "en";
  std::string launch_behavior = "keep";  // "minimize" or "keep"
  bool restore_on_exit = true;
  bool home_on_launch = true;
  bool server_panel_collapsed = false;
  CustomTheme custom_theme;
  Ambience ambience;
  Music music;
  std::string ui_mode = "launcher";         // "launcher" or "zclient"
  std::optional<std::string> startup_ui;  // "launcher", "zclient", "last" or empty (= ui_mode)

  friend bool operator==(const Preferences&, const Preferences&) = default;
};

Preferences default_preferences();
CustomTheme default_custom_theme();
Ambience default_ambience();
Music default_music();

// A whole text as one Preferences; only white space may stand around it.
Result<Preferences> parse_preferences(std::string_view text);
// Pretty for appearance.json, compact for the interface; never fails.
std::string serialize_preferences(const Preferences& preferences, json::Form form);

json::ReadStatus read_json(json::Reader& reader, CustomTheme& out);
json::ReadStatus read_json(json::Reader& reader, Ambience& out);
json::ReadStatus read_json(json::Reader& reader, Music& out);
json::ReadStatus read_json(json::Reader& reader, Preferences& out);
json::Value write_json(const CustomTheme& value);
json::Value write_json(const Ambience& value);
json::Value write_json(const Music& value);
json::Value write_json(const Preferences& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CustomTheme>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Ambience>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Music>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Preferences>);

}  // namespace zenvar
