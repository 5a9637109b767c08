/*
 * Reads and writes the user's preferences and the three groups nested in them: theme, ambience and
 * music. A parse begins from the members' initialisers and replaces only what the text names, at
 * each level by itself, so a partial text gives a complete record. Whether the values make sense
 * is not decided here but by validate_preferences, which has to run on what was parsed. The
 * describe functions give the interface the shapes of the same four records.
 */
#include "records/preferences.h"

#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

// Every key of these records may be absent (the member's initialiser is its default), also at
// the end of the array form, and unknown keys are refused: the records come from the interface.

template <>
struct RecordTraits<CustomTheme> : RecordOptions {
  static constexpr std::string_view name = "CustomTheme";
  static constexpr UnknownKeys unknown_keys = UnknownKeys::Refuse;
  // A new field belongs at the end of this list: the array form goes by position, so one put in
  // the middle would shift the values after it to the wrong members. A density of 200 fits its
  // eight bits and is read as it stands, for validate_preferences to judge.
  static constexpr auto fields = std::make_tuple(
      field("accent", &CustomTheme::accent, Absent::Default), field("accent2", &CustomTheme::accent2, Absent::Default),
      field("background", &CustomTheme::background, Absent::Default),
      field("particle_color", &CustomTheme::particle_color, Absent::Default),
      field("particle_density", &CustomTheme::particle_density, Absent::Default),
      field("particle_speed", &CustomTheme::particle_speed, Absent::Default),
      field("glow", &CustomTheme::glow, Absent::Default));
};

template <>
struct RecordTraits<Ambience> : RecordOptions {
  static constexpr std::string_view name = "Ambience";
  static constexpr UnknownKeys unknown_keys = UnknownKeys::Refuse;
  // A level the text leaves out keeps its own default and does not become 0: {"rain":10} gives
  // rain 10, with volume 50, wind 25, birds 40 and fire 0.
  static constexpr auto fields = std::make_tuple(
      field("volume", &Ambience::volume, Absent::Default), field("looped", &Ambience::looped, Absent::Default),
      field("rain", &Ambience::rain, Absent::Default), field("wind", &Ambience::wind, Absent::Default),
      field("birds", &Ambience::birds, Absent::Default), field("fire", &Ambience::fire, Absent::Default));
};

template <>
struct RecordTraits<Music> : RecordOptions {
  static constexpr std::string_view name = "Music";
  static constexpr UnknownKeys unknown_keys = UnknownKeys::Refuse;
  // `repeat` and `source` are plain strings with no table of words, so a text such as "twice" is
  // read without complaint and must be caught by the later validation.
  static constexpr auto fields = std::make_tuple(
      field("volume", &Music::volume, Absent::Default), field("muted", &Music::muted, Absent::Default),
      field("autoplay", &Music::autoplay, Absent::Default), field("shuffle", &Music::shuffle, Absent::Default),
      field("repeat", &Music::repeat, Absent::Default), field("pause_in_game", &Music::pause_in_game, Absent::Default),
      field("widget", &Music::widget, Absent::Default), field("compact", &Music::compact, Absent::Default),
      field("source", &Music::source, Absent::Default));
};

template <>
struct RecordTraits<Preferences> : RecordOptions {
  static constexpr std::string_view name = "Preferences";
  static constexpr UnknownKeys unknown_keys = UnknownKeys::Refuse;
  // The nested records are Absent::Default as well, and each fills its own gaps:
  // {"music":{"muted":true}} mutes the music, keeps its volume at 5 and leaves custom_theme and
  // ambience at their defaults. The optional members work the same way, their default being no
  // value: an absent `language` means none was chosen yet, and an absent `startup_ui` means that
  // ui_mode decides.
  static constexpr auto fields = std::make_tuple(
      field("skin", &Preferences::skin, Absent::Default), field("particles", &Preferences::particles, Absent::Default),
      field("animations", &Preferences::animations, Absent::Default),
      field("splash", &Preferences::splash, Absent::Default),
      field("collapsed", &Preferences::collapsed, Absent::Default),
      field("discord_override", &Preferences::discord_override, Absent::Default),
      field("language", &Preferences::language, Absent::Default),
      field("discord_language", &Preferences::discord_language, Absent::Default),
      field("launch_behavior", &Preferences::launch_behavior, Absent::Default),
      field("restore_on_exit", &Preferences::restore_on_exit, Absent::Default),
      field("home_on_launch", &Preferences::home_on_launch, Absent::Default),
      field("server_panel_collapsed", &Preferences::server_panel_collapsed, Absent::Default),
      field("custom_theme", &Preferences::custom_theme, Absent::Default),
      field("ambience", &Preferences::ambience, Absent::Default), field("music", &Preferences::music, Absent::Default),
      field("ui_mode", &Preferences::ui_mode, Absent::Default),
      field("startup_ui", &Preferences::startup_ui, Absent::Default));
};

}  // namespace zenvar::json

namespace zenvar {

json::ReadStatus read_json(json::Reader& reader, CustomTheme& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, Ambience& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, Music& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, Preferences& out) { return json::read_record(reader, out); }
json::Value write_json(const CustomTheme& value) { return json::write_record(value); }
json::Value write_json(const Ambience& value) { return json::write_record(value); }
json::Value write_json(const Music& value) { return json::write_record(value); }
json::Value write_json(const Preferences& value) { return json::write_record(value); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CustomTheme>) {
  return json::describe_record<CustomTheme>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Ambience>) {
  return json::describe_record<Ambience>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Music>) {
  return json::describe_record<Music>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Preferences>) {
  return json::describe_record<Preferences>(describer);
}

// These four build their results from the same member initialisers that fill absent keys, so
// parsing {} gives a record equal to default_preferences(). A default is changed in the struct,
// and both follow.
Preferences default_preferences() { return Preferences{}; }
CustomTheme default_custom_theme() { return CustomTheme{}; }
Ambience default_ambience() { return Ambience{}; }
Music default_music() { return Music{}; }

// Success means only that the text had the right form and types and no unknown key.
Result<Preferences> parse_preferences(std::string_view text) { return json::read_text<Preferences>(text); }

// The form changes only the white space, so either text parses back to the same preferences.
std::string serialize_preferences(const Preferences& preferences, json::Form form) {
  return json::write_text(preferences, form);
}

}  // namespace zenvar
