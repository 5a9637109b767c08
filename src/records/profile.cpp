/*
 * Ties the profile types to JSON: tables pair names and keys with enumerators and members, and
 * thin functions pass them to the record kit. parse_profile reads a text into a Profile, going
 * through its fields to Appearance, ProfileKind and Loader; serialize_profile goes the other way,
 * and describe_json reports the shapes. The trait specialisations must stay above the functions,
 * because C++ wants an explicit specialisation declared before the first use that would
 * instantiate it.
 */
#include "records/profile.h"

#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

template <>
struct EnumTraits<ProfileKind> {
  static constexpr std::array<EnumName<ProfileKind>, 2> names{{
      {"Quick", ProfileKind::Quick},
      {"Custom", ProfileKind::Custom},
  }};
};

template <>
struct EnumTraits<Loader> {
  // Seven entries serve six enumerators, since Vanilla has two names. The true flag marks "None"
  // as a name for reading only: "None" becomes Loader::Vanilla, which is written back as
  // "Vanilla". The array size must match the list, as a larger one would leave a blank entry.
  static constexpr std::array<EnumName<Loader>, 7> names{{
      {"None", Loader::Vanilla, true},
      {"Vanilla", Loader::Vanilla},
      {"Fabric", Loader::Fabric},
      {"Quilt", Loader::Quilt},
      {"NeoForge", Loader::NeoForge},
      {"Forge", Loader::Forge},
      {"OptiFine", Loader::OptiFine},
  }};
};

template <>
struct RecordTraits<Appearance> : RecordOptions {
  static constexpr std::string_view name = "Appearance";
  // Set here but not in Profile, which keeps whatever RecordOptions gives for unknown keys.
  static constexpr UnknownKeys unknown_keys = UnknownKeys::Refuse;
  static constexpr auto fields = std::make_tuple(field("description", &Appearance::description, Absent::Default),
                                                 field("icon", &Appearance::icon, Absent::Default),
                                                 field("background", &Appearance::background, Absent::Default));
};

template <>
struct RecordTraits<Profile> : RecordOptions {
  static constexpr std::string_view name = "Profile";
  // Only id, name and version must be present. With just those three, the member initialisers give
  // kind Custom, loader Vanilla and no loader_version; loader may also be null.
  static constexpr auto fields = std::make_tuple(
      field("appearance", &Profile::appearance, Absent::Default), field("kind", &Profile::kind, Absent::Default),
      field("id", &Profile::id), field("name", &Profile::name), field("version", &Profile::version),
      field("loader", &Profile::loader, Absent::Default).nullable(),
      field("loader_version", &Profile::loader_version, Absent::Default));
};

}  // namespace zenvar::json

namespace zenvar {

// The overloads live in zenvar beside their types, so argument-dependent lookup finds them from
// the kit's templates.
json::ReadStatus read_json(json::Reader& reader, ProfileKind& out) { return json::read_enum(reader, out); }
json::ReadStatus read_json(json::Reader& reader, Loader& out) { return json::read_enum(reader, out); }
json::ReadStatus read_json(json::Reader& reader, Appearance& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, Profile& out) { return json::read_record(reader, out); }
json::Value write_json(ProfileKind value) { return json::write_enum(value); }
json::Value write_json(Loader value) { return json::write_enum(value); }
json::Value write_json(const Appearance& value) { return json::write_record(value); }
json::Value write_json(const Profile& value) { return json::write_record(value); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ProfileKind>) {
  return json::describe_enum<ProfileKind>(describer, "ProfileKind");
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Loader>) {
  return json::describe_enum<Loader>(describer, "Loader");
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Appearance>) {
  return json::describe_record<Appearance>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Profile>) {
  return json::describe_record<Profile>(describer);
}

Result<Profile> parse_profile(std::string_view text) { return json::read_text<Profile>(text); }

std::string serialize_profile(const Profile& profile, json::Form form) { return json::write_text(profile, form); }

std::string_view loader_name(Loader loader) { return json::enum_name(loader); }

}  // namespace zenvar
