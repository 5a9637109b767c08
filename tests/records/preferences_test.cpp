/*
 * Fixes the JSON form of the launcher's preferences, from the defaults down to the wording of read
 * errors. Two literals hold the default record in pretty and compact form, and the serializer must
 * match both exactly. The tests for absent keys change a few fields of `default_preferences()` and
 * compare whole records, so a field that moves by mistake is noticed too. The reader fills in
 * absent keys at the top and in nested records, but refuses unknown ones.
 */
#include "records/preferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace zenvar {
namespace {

// appearance.json as a fresh launcher writes it.
constexpr std::string_view kDefaultPretty = R"json({
  "skin": "zenvar",
  "particles": true,
  "animations": true,
  "splash": true,
  "collapsed": false,
  "discord_override": null,
  "language": null,
  "discord_language": "en",
  "launch_behavior": "keep",
  "restore_on_exit": true,
  "home_on_launch": true,
  "server_panel_collapsed": false,
  "custom_theme": {
    "accent": "#ff5a36",
    "accent2": "#c2185b",
    "background": "#0c0a12",
    "particle_color": "#ffb454",
    "particle_density": 50,
    "particle_speed": 100,
    "glow": 30
  },
  "ambience": {
    "volume": 50,
    "looped": true,
    "rain": 60,
    "wind": 25,
    "birds": 40,
    "fire": 0
  },
  "music": {
    "volume": 5,
    "muted": false,
    "autoplay": true,
    "shuffle": true,
    "repeat": "all",
    "pause_in_game": true,
    "widget": false,
    "compact": false,
    "source": "launcher"
  },
  "ui_mode": "launcher",
  "startup_ui": null
})json";

// Holds the same record as the pretty literal, in the same key order, so a new key or default has
// to go into both.
constexpr std::string_view kDefaultCompact =
    R"({"skin":"zenvar","particles":true,"animations":true,"splash":true,"collapsed":false,)"
    R"("discord_override":null,"language":null,"discord_language":"en","launch_behavior":"keep",)"
    R"("restore_on_exit":true,"home_on_launch":true,"server_panel_collapsed":false,)"
    R"("custom_theme":{"accent":"#ff5a36","accent2":"#c2185b","background":"#0c0a12","particle_color":"#ffb454",)"
    R"("particle_density":50,"particle_speed":100,"glow":30},)"
    R"("ambience":{"volume":50,"looped":true,"rain":60,"wind":25,"birds":40,"fire":0},)"
    R"("music":{"volume":5,"muted":false,"autoplay":true,"shuffle":true,"repeat":"all","pause_in_game":true,)"
    R"("widget":false,"compact":false,"source":"launcher"},"ui_mode":"launcher","startup_ui":null})";

Preferences parse_ok(std::string_view text) {
  auto preferences = parse_preferences(text);
  // An ASSERT can't be used here, since it returns without a value and this function must return
  // one. After a failed read the caller gets a plain record and goes on, but the test is already
  // marked as failed.
  EXPECT_TRUE(preferences) << text << " -> " << preferences.error().text();
  return preferences.value_or(Preferences{});
}

TEST(PreferencesRecord, DefaultsWrittenInBothForms) {
  const std::string pretty = serialize_preferences(default_preferences(), json::Form::Pretty);
  EXPECT_EQ(pretty, kDefaultPretty);
  // The byte and line counts are stated apart from the literal, so a change of the defaults has to
  // be made here as well. The last line has no newline, hence the added 1: 43 newlines make 44
  // lines.
  EXPECT_EQ(pretty.size(), 889u);
  EXPECT_EQ(std::ranges::count(pretty, '\n') + 1, 44);
  EXPECT_EQ(pretty.back(), '}');

  const std::string compact = serialize_preferences(default_preferences(), json::Form::Compact);
  EXPECT_EQ(compact, kDefaultCompact);
  EXPECT_EQ(compact.size(), 679u);
}

TEST(PreferencesRecord, DefaultsOfTheNestedRecords) {
  const Preferences defaults = default_preferences();
  EXPECT_EQ(defaults.custom_theme, default_custom_theme());
  EXPECT_EQ(defaults.ambience, default_ambience());
  EXPECT_EQ(defaults.music, default_music());
  // The comparisons above set one default function against another and would still hold if both
  // changed. These numbers tie the ambience levels to fixed values.
  const Ambience ambience = default_ambience();
  EXPECT_EQ(ambience.volume, 50);
  EXPECT_TRUE(ambience.looped);
  EXPECT_EQ(ambience.rain, 60);
  EXPECT_EQ(ambience.wind, 25);
  EXPECT_EQ(ambience.birds, 40);
  EXPECT_EQ(ambience.fire, 0);
}

TEST(PreferencesRecord, AbsentKeysTakeTheirDefaultsAtEveryLevel) {
  EXPECT_EQ(parse_ok(" {} "), default_preferences());
  EXPECT_EQ(parse_ok("[]"), default_preferences());
  EXPECT_EQ(parse_ok(R"({"ambience":{}})"), default_preferences());

  Preferences music_only = default_preferences();
  // The given volume replaces the default 5 while the other music fields keep their defaults: a
  // partial nested object is filled up and does not reset the rest.
  music_only.music.volume = 30;
  EXPECT_EQ(parse_ok(R"({"music":{"volume":30}})"), music_only);

  Preferences some_keys = default_preferences();
  some_keys.collapsed = true;
  some_keys.language = "tr";
  // Zero and false count as given values. If the reader took them for absent, `glow` would fall
  // back to 30 and `looped` to true.
  some_keys.custom_theme.glow = 0;
  some_keys.ambience.looped = false;
  EXPECT_EQ(parse_ok(R"({"collapsed":true,"language":"tr","custom_theme":{"glow":0},"ambience":{"looped":false}})"),
            some_keys);

  // A key that holds its default value is kept as read; null empties an optional text.
  EXPECT_EQ(parse_ok(R"({"language":"en","discord_override":null,"startup_ui":null})").language, "en");
  EXPECT_EQ(parse_ok(R"({"language":null})"), default_preferences());

  // The array form, short arrays included, at the top and inside.
  Preferences mavi = default_preferences();
  mavi.skin = "mavi";
  EXPECT_EQ(parse_ok(R"(["mavi"])"), mavi);
  Preferences short_arrays = default_preferences();
  short_arrays.particles = false;
  short_arrays.custom_theme.accent = "#000000";
  // Object and array forms can be mixed. The one-element array sets the first theme field,
  // `accent`, and the empty `music` array stands for its defaults.
  EXPECT_EQ(parse_ok(R"({"particles":false,"custom_theme":["#000000"],"music":[]})"), short_arrays);
}

TEST(PreferencesRecord, WidthsOfTheLevels) {
  // These are the largest values of 8 and 16 bits. Reading accepts them, so a narrower range has
  // to be enforced after parsing.
  const Preferences widest = parse_ok(R"({"music":{"volume":255},"custom_theme":{"particle_speed":65535}})");
  EXPECT_EQ(widest.music.volume, 255);
  EXPECT_EQ(widest.custom_theme.particle_speed, 65535);

  // 256 must be refused and not wrapped to 0. A number written with a fraction or an exponent
  // fails too, even when its value is whole, as with 5.0 and 5e0.
  const char* refused[] = {
      R"({"music":{"volume":256}})",
      R"({"music":{"volume":5.0}})",
      R"({"music":{"volume":5e0}})",
      R"({"music":{"volume":-1}})",
      R"({"ambience":{"fire":"5"}})",
      R"({"custom_theme":{"particle_speed":65536}})",
      R"({"custom_theme":{"glow":256}})",
  };
  for (const char* text : refused) EXPECT_FALSE(parse_preferences(text)) << text;
}

TEST(PreferencesRecord, ReadFailures) {
  struct Case {
    const char* text;
    const char* error_prefix;
  };
  // Key names are case-sensitive, so `Volume` isn't `volume`. Null is refused for plain texts,
  // booleans and nested records, though optional texts such as `language` take it. The long array
  // has 18 elements for 17 fields: the first 17 fill the record, and the extra one gives `trailing
  // characters`.
  const Case cases[] = {
      {R"({"theme":"mavi"})",
       "unknown field `theme`, expected one of `skin`, `particles`, `animations`, `splash`, `collapsed`, "
       "`discord_override`, `language`, `discord_language`, `launch_behavior`, `restore_on_exit`, `home_on_launch`, "
       "`server_panel_collapsed`, `custom_theme`, `ambience`, `music`, `ui_mode`, `startup_ui`"},
      {R"({"custom_theme":{"accent3":"#000000"}})",
       "unknown field `accent3`, expected one of `accent`, `accent2`, `background`, `particle_color`, "
       "`particle_density`, `particle_speed`, `glow`"},
      {R"({"ambience":{"thunder":10}})",
       "unknown field `thunder`, expected one of `volume`, `looped`, `rain`, `wind`, `birds`, `fire`"},
      {R"({"music":{"Volume":10}})",
       "unknown field `Volume`, expected one of `volume`, `muted`, `autoplay`, `shuffle`, `repeat`, "
       "`pause_in_game`, `widget`, `compact`, `source`"},
      {R"({"skin":"mavi","skin":"mavi"})", "duplicate field `skin`"},
      {R"({"music":{"muted":true,"muted":true}})", "duplicate field `muted`"},
      {R"({"skin":null})", "invalid type: null, expected a string"},
      {R"({"discord_language":null})", "invalid type: null, expected a string"},
      {R"({"particles":null})", "invalid type: null, expected a boolean"},
      {R"({"music":null})", "invalid type: null, expected struct Music"},
      {R"({"custom_theme":"#ff5a36"})", "invalid type: string \"#ff5a36\", expected struct CustomTheme"},
      {R"({"ambience":true})", "invalid type: boolean `true`, expected struct Ambience"},
      {R"("zenvar")", "invalid type: string \"zenvar\", expected struct Preferences"},
      {R"(["mavi",true,true,true,false,null,null,"en","keep",true,true,false,{},{},{},"launcher",null,1])",
       "trailing characters"},
      {R"({} {})", "trailing characters"},
  };
  for (const Case& c : cases) {
    auto preferences = parse_preferences(c.text);
    // Leaves the test before the error is asked for, which a successful read does not have. The
    // comparison below takes a prefix, so whatever follows the message is left open.
    ASSERT_FALSE(preferences) << c.text;
    EXPECT_TRUE(preferences.error().text().starts_with(c.error_prefix))
        << c.text << "\n-> " << preferences.error().text();
  }
  // Only JSON white space may stand before the record.
  EXPECT_FALSE(parse_preferences("\xEF\xBB\xBF{}"));
  EXPECT_TRUE(parse_preferences(" \t\r\n{} \t\r\n"));
}

TEST(PreferencesRecord, BothFormsReadBackTheSameRecord) {
  Preferences changed;
  changed.skin = "custom";
  changed.discord_override = "12345678901234567";
  changed.language = "pt";
  changed.launch_behavior = "minimize";
  changed.custom_theme.accent = "#ABCDEF";
  // 300 does not fit in 8 bits, so the round trip also shows that writer and reader keep the wider
  // field.
  changed.custom_theme.particle_speed = 300;
  changed.ambience.fire = 100;
  changed.music.source = "spotify";
  changed.music.repeat = "one";
  changed.ui_mode = "zclient";
  changed.startup_ui = "last";
  changed.splash = false;
  changed.server_panel_collapsed = true;
  // Reading takes any text; quotation marks, backslashes, control characters and non-ASCII
  // letters come back unchanged.
  changed.custom_theme.background = "\"koyu\\ \n\x01 ğ";
  for (json::Form form : {json::Form::Compact, json::Form::Pretty}) {
    EXPECT_EQ(parse_ok(serialize_preferences(changed, form)), changed);
  }
}

}  // namespace
}  // namespace zenvar
