/*
 * Checks the stored appearance preferences along their three ways in: loading the file, validating
 * a record and reading one from a command's arguments. Loading never reports an error; whatever is
 * wrong with the file, it gives the complete defaults and leaves the disk as it was. Validation
 * applies its rules in a fixed order and returns the message of the first one broken. Reading an
 * argument checks only structure and types, so a record with an unknown theme gets through it and
 * has to be validated before it is stored.
 */
#include "records/appearance_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "records/json/args.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

using testing::TempDir;

TEST(LoadAppearance, GivesTheStoredRecord) {
  TempDir dir;
  // Sets fields of different kinds, including one inside the nested music record, so that more
  // than the top level has to survive the trip through the file.
  Preferences stored;
  stored.skin = "orman";
  stored.discord_language = "tr";
  stored.startup_ui = "zclient";
  stored.music.volume = 100;
  testing::write_file(dir / "appearance.json", serialize_preferences(stored, json::Form::Pretty));
  EXPECT_EQ(load_appearance(dir.path()), stored);
  EXPECT_EQ(appearance_path(dir.path()), dir / "appearance.json");
}

TEST(LoadAppearance, FallsBackToTheDefaultsAndLeavesTheFileAlone) {
  // Ways for a file to be unusable: no JSON at all, an unknown field, text after the end, a
  // byte-order mark before the start, and records that parse but fail validation, such as a volume
  // of 101. One bad field discards the whole record; the valid fields beside it are not kept.
  const char* contents[] = {
      "",
      "   ",
      R"({"skin":"mavi","theme":"x"})",
      R"({"skin":"blue","language":"de"})",
      R"({"skin":"mavi","music":{"volume":101}})",
      R"({"skin":"mavi"} trailing)",
      "\xEF\xBB\xBF{\"skin\":\"mavi\"}",
  };
  for (const char* content : contents) {
    TempDir dir;
    testing::write_file(dir / "appearance.json", content);
    EXPECT_EQ(load_appearance(dir.path()), default_preferences()) << content;
    // The content must survive byte for byte: loading does not repair the file or replace it with
    // the defaults.
    EXPECT_EQ(testing::read_file_text(dir / "appearance.json"), content);
  }

  TempDir missing;
  EXPECT_EQ(load_appearance(missing.path()), default_preferences());
  // Loading must not create the file either; the defaults exist only in memory.
  EXPECT_FALSE(std::filesystem::exists(missing / "appearance.json"));

  TempDir unreadable;  // a folder in the file's place cannot be read as a file
  std::filesystem::create_directory(unreadable / "appearance.json");
  EXPECT_EQ(load_appearance(unreadable.path()), default_preferences());
  EXPECT_TRUE(std::filesystem::is_directory(unreadable / "appearance.json"));

  // Here the folder itself is missing, which is treated like a missing file.
  EXPECT_EQ(load_appearance(missing / "no-such-folder"), default_preferences());
}

// One message for each group of rules in the table below. A message covers several fields, so the
// user learns which group is wrong but not which field.
constexpr const char* kTheme = "Görünüm teması geçersiz.";
constexpr const char* kDiscord = "Discord uygulama kimliği geçersiz.";
constexpr const char* kLanguage = "Dil seçimi geçersiz.";
constexpr const char* kLaunch = "Oyun başlatma davranışı geçersiz.";
constexpr const char* kCustomTheme = "Özel tema değerleri geçersiz.";
constexpr const char* kAmbience = "Ambiyans ses düzeyleri geçersiz.";
constexpr const char* kMusic = "Müzik çalar ayarları geçersiz.";
constexpr const char* kInterface = "Arayüz seçimi geçersiz.";

// Each case starts from the defaults and changes what its label says, so a refusal can only come
// from that change. The cases that break two or more rules pin the order of the groups.
TEST(ValidatePreferences, RulesInOrder) {
  struct Case {
    const char* label;
    std::function<void(Preferences&)> change;
    const char* message;  // nullptr: accepted
  };
  // Limits are tested on both sides. An application id is empty or has 17 to 20 digits, a colour
  // is "#" with exactly six hexadecimal digits in either case, the particle speed runs from 25 to
  // 300, and density, glow and sound levels end at 100. Words must match exactly: "Mavi", "mavi "
  // and "Keep" are refused, since neither case nor blanks are forgiven.
  const Case cases[] = {
      {"defaults", [](Preferences&) {}, nullptr},
      // 1: the theme
      {"amoled", [](Preferences& p) { p.skin = "amoled"; }, nullptr},
      {"mavi", [](Preferences& p) { p.skin = "mavi"; }, nullptr},
      {"Mavi", [](Preferences& p) { p.skin = "Mavi"; }, kTheme},
      {"mavi with a blank", [](Preferences& p) { p.skin = "mavi "; }, kTheme},
      {"empty skin", [](Preferences& p) { p.skin = ""; }, kTheme},
      {"first rule wins",
       [](Preferences& p) {
         // Breaks rules 1, 3 and 8 at once; only the message of rule 1 may come back.
         p.skin = "blue";
         p.language = "EN";
         p.ui_mode = "last";
       },
       kTheme},
      // 2: the chat-presence application id
      {"override empty text", [](Preferences& p) { p.discord_override = ""; }, nullptr},
      {"override 16 digits", [](Preferences& p) { p.discord_override = std::string(16, '1'); }, kDiscord},
      {"override 17 digits", [](Preferences& p) { p.discord_override = std::string(17, '1'); }, nullptr},
      {"override 20 digits", [](Preferences& p) { p.discord_override = std::string(20, '9'); }, nullptr},
      {"override 21 digits", [](Preferences& p) { p.discord_override = std::string(21, '1'); }, kDiscord},
      {"override with a letter", [](Preferences& p) { p.discord_override = "12345678a12345678"; }, kDiscord},
      {"override with a blank", [](Preferences& p) { p.discord_override = " 123456789012345678"; }, kDiscord},
      {"override before language",
       [](Preferences& p) {
         // Both values are wrong on their own, so the message shows that rule 2 is checked before
         // rule 3.
         p.discord_override = "x";
         p.language = "xx";
       },
       kDiscord},
      // 3: the languages
      {"language tr", [](Preferences& p) { p.language = "tr"; }, nullptr},
      {"language hi", [](Preferences& p) { p.language = "hi"; }, nullptr},
      {"language EN", [](Preferences& p) { p.language = "EN"; }, kLanguage},
      {"language en-US", [](Preferences& p) { p.language = "en-US"; }, kLanguage},
      {"language empty text", [](Preferences& p) { p.language = ""; }, kLanguage},
      {"discord language ru", [](Preferences& p) { p.discord_language = "ru"; }, nullptr},
      {"discord language ja", [](Preferences& p) { p.discord_language = "ja"; }, kLanguage},
      // 4: the window at launch
      {"minimize", [](Preferences& p) { p.launch_behavior = "minimize"; }, nullptr},
      {"close", [](Preferences& p) { p.launch_behavior = "close"; }, kLaunch},
      {"Keep", [](Preferences& p) { p.launch_behavior = "Keep"; }, kLaunch},
      // 5: the custom theme
      {"upper-case colour", [](Preferences& p) { p.custom_theme.accent = "#FF5A36"; }, nullptr},
      {"five digits", [](Preferences& p) { p.custom_theme.accent = "#ff5a3"; }, kCustomTheme},
      {"no hash", [](Preferences& p) { p.custom_theme.accent2 = "ff5a36"; }, kCustomTheme},
      {"trailing blank", [](Preferences& p) { p.custom_theme.background = "#ff5a36 "; }, kCustomTheme},
      {"letter g", [](Preferences& p) { p.custom_theme.particle_color = "#ff5g36"; }, kCustomTheme},
      {"seven digits", [](Preferences& p) { p.custom_theme.particle_color = "#ff5a361"; }, kCustomTheme},
      {"density 100", [](Preferences& p) { p.custom_theme.particle_density = 100; }, nullptr},
      {"density 101", [](Preferences& p) { p.custom_theme.particle_density = 101; }, kCustomTheme},
      {"speed 24", [](Preferences& p) { p.custom_theme.particle_speed = 24; }, kCustomTheme},
      {"speed 25", [](Preferences& p) { p.custom_theme.particle_speed = 25; }, nullptr},
      {"speed 300", [](Preferences& p) { p.custom_theme.particle_speed = 300; }, nullptr},
      {"speed 301", [](Preferences& p) { p.custom_theme.particle_speed = 301; }, kCustomTheme},
      {"glow 0", [](Preferences& p) { p.custom_theme.glow = 0; }, nullptr},
      {"glow 101", [](Preferences& p) { p.custom_theme.glow = 101; }, kCustomTheme},
      {"theme before ambience",
       [](Preferences& p) {
         // Each value is one above its limit of 100, and rule 5 answers before rule 6.
         p.custom_theme.glow = 101;
         p.ambience.fire = 101;
       },
       kCustomTheme},
      // 6: the ambient sounds
      {"every level 100",
       [](Preferences& p) { p.ambience = {.volume = 100, .looped = false, .rain = 100, .wind = 100, .birds = 100,
                                           .fire = 100}; },
       nullptr},
      {"ambience volume 101", [](Preferences& p) { p.ambience.volume = 101; }, kAmbience},
      {"wind 101", [](Preferences& p) { p.ambience.wind = 101; }, kAmbience},
      {"fire 101", [](Preferences& p) { p.ambience.fire = 101; }, kAmbience},
      // 7: the music player
      {"music volume 100", [](Preferences& p) { p.music.volume = 100; }, nullptr},
      {"music volume 101", [](Preferences& p) { p.music.volume = 101; }, kMusic},
      {"repeat one, spotify",
       [](Preferences& p) {
         p.music.repeat = "one";
         p.music.source = "spotify";
       },
       nullptr},
      {"repeat none", [](Preferences& p) { p.music.repeat = "none"; }, kMusic},
      {"source Spotify", [](Preferences& p) { p.music.source = "Spotify"; }, kMusic},
      {"music before interface",
       [](Preferences& p) {
         // "last" is wrong for ui_mode although startup_ui accepts it: it is a choice for the
         // start, not an interface of its own. Rule 7 still answers first.
         p.music.repeat = "none";
         p.ui_mode = "last";
       },
       kMusic},
      // 8: the interface
      {"ui_mode zclient", [](Preferences& p) { p.ui_mode = "zclient"; }, nullptr},
      {"ui_mode last", [](Preferences& p) { p.ui_mode = "last"; }, kInterface},
      {"startup_ui last", [](Preferences& p) { p.startup_ui = "last"; }, nullptr},
      {"startup_ui launcher", [](Preferences& p) { p.startup_ui = "launcher"; }, nullptr},
      {"startup_ui none", [](Preferences& p) { p.startup_ui = "none"; }, kInterface},
      {"startup_ui empty text", [](Preferences& p) { p.startup_ui = ""; }, kInterface},
  };
  for (const Case& c : cases) {
    // A fresh record for each case, so that no change carries over into the next one.
    Preferences preferences = default_preferences();
    c.change(preferences);
    const Preferences before = preferences;
    const Status status = validate_preferences(preferences);
    // Validation judges and does not tidy up: an upper-case colour stays upper case and a trailing
    // blank is not trimmed.
    EXPECT_EQ(preferences, before) << c.label;
    if (c.message == nullptr) {
      EXPECT_TRUE(status) << c.label << " -> " << status.error().text();
    } else {
      // Stops the test here, because the next line reads an error that an accepted record does not
      // have.
      ASSERT_FALSE(status) << c.label;
      EXPECT_EQ(status.error().text(), c.message) << c.label;
    }
  }
}

TEST(ValidatePreferences, StartupUiCheck) {
  // The result is the other way round from a Status: it is true when there is a complaint and
  // false when the value is allowed.
  for (const char* allowed : {"last", "zclient", "launcher"}) EXPECT_FALSE(check_startup_ui(allowed)) << allowed;
  for (const char* refused : {"", "Last", "launcher ", "none", "ZClient"}) {
    EXPECT_TRUE(check_startup_ui(refused)) << refused;
  }
}

// Reads as the command layer would. The command and argument names passed here come back in the
// error text, so they have to agree with kInvalidArgs.
Result<Preferences> read_preferences(const nlohmann::json& arguments) {
  return json::read_argument<Preferences>(arguments, "save_appearance", "preferences");
}

// A std::string and not a character pointer, so that the cases below can append to it with "+".
const std::string kInvalidArgs = "invalid args `preferences` for command `save_appearance`: ";

TEST(PreferencesArgument, ReadFromTheParsedArguments) {
  // The command layer's parser keeps the later of two equal keys; the record never sees both.
  const auto twice = nlohmann::json::parse(R"({"preferences":{"skin":"mor","skin":"mavi","music":{"volume":7}}})");
  auto read = read_preferences(twice);
  ASSERT_TRUE(read) << read.error().text();
  // Fields not named in the argument keep their defaults, in the nested music record too, where
  // only the volume was given.
  Preferences expected = default_preferences();
  expected.skin = "mavi";
  expected.music.volume = 7;
  EXPECT_EQ(*read, expected);

  const auto array = nlohmann::json::parse(R"({"preferences":["orman",false]})");
  // In the array form the values stand in field order, so "orman" is the skin and false is
  // particles. A short array is allowed, and the remaining fields keep their defaults.
  Preferences from_array = default_preferences();
  from_array.skin = "orman";
  from_array.particles = false;
  EXPECT_EQ(read_preferences(array).value(), from_array);

  // Not validated here: the handler validates before it stores.
  const auto unchecked = nlohmann::json::parse(R"({"preferences":{"skin":"blue"}})");
  EXPECT_EQ(read_preferences(unchecked).value().skin, "blue");
}

TEST(PreferencesArgument, Refusals) {
  struct Case {
    const char* arguments;
    std::string error_prefix;
  };
  // A field outside the listed names is refused at either level, not skipped. The volume 256
  // already fails while reading, whereas 101 fits the field and is left to validate_preferences.
  // Null is no substitute for a nested record such as ambience, though the array case has it in
  // the places of discord_override, language and startup_ui without complaint. That array has 18
  // elements for 17 fields, and the surplus one is what fails.
  const Case cases[] = {
      {R"({"preferences":{"skin":"mavi","theme":"dark"}})",
       kInvalidArgs +
           "unknown field `theme`, expected one of `skin`, `particles`, `animations`, `splash`, `collapsed`, "
           "`discord_override`, `language`, `discord_language`, `launch_behavior`, `restore_on_exit`, "
           "`home_on_launch`, `server_panel_collapsed`, `custom_theme`, `ambience`, `music`, `ui_mode`, "
           "`startup_ui`"},
      {R"({"preferences":{"music":{"loud":true}}})",
       kInvalidArgs +
           "unknown field `loud`, expected one of `volume`, `muted`, `autoplay`, `shuffle`, `repeat`, "
           "`pause_in_game`, `widget`, `compact`, `source`"},
      // Keys are met in byte order, so the wrong type of `animations` is found before `zz`.
      {R"({"preferences":{"zz":1,"animations":"yes"}})",
       kInvalidArgs + "invalid type: string \"yes\""},
      {R"({"preferences":{"music":{"volume":256}}})", kInvalidArgs + "invalid value: integer `256`"},
      {R"({"preferences":null})", kInvalidArgs + "invalid type: null, expected struct Preferences"},
      {R"({"preferences":"mavi"})", kInvalidArgs + "invalid type: string \"mavi\", expected struct Preferences"},
      {R"({"preferences":{"ambience":null}})", kInvalidArgs + "invalid type: null, expected struct Ambience"},
      {R"({"preferences":["mavi",true,true,true,false,null,null,"en","keep",true,true,false,{},{},{},)"
       R"("launcher",null,1]})",
       kInvalidArgs + "invalid length 18, expected fewer elements in array"},
      {R"({"appearance":{}})",
       kInvalidArgs + "command save_appearance missing required key preferences"},
  };
  for (const Case& c : cases) {
    auto read = read_preferences(nlohmann::json::parse(c.arguments));
    ASSERT_FALSE(read) << c.arguments;
    // Only the beginning is compared, so the cases may leave out the end of a message, such as
    // what was expected in place of 256. The full text is printed on failure.
    EXPECT_TRUE(read.error().text().starts_with(c.error_prefix)) << c.arguments << "\n-> " << read.error().text();
  }
}

}  // namespace
}  // namespace zenvar
