/*
 * Holds a game profile in memory and declares its way to and from JSON. A Profile owns its
 * Appearance by value, and the member initialisers double as the values for keys that may be
 * missing, so changing one also changes how older or shorter texts are read.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/error.h"
#include "foundation/uuid.h"
#include "records/json/codec_fwd.h"

namespace zenvar {

// The enumerators are tied to their JSON names by a table in profile.cpp; a new one needs an entry
// there too.
enum class ProfileKind : std::uint8_t { Quick, Custom };

// Written by these six names; "None" is also read as Vanilla.
enum class Loader : std::uint8_t { Vanilla, Fabric, Quilt, NeoForge, Forge, OptiFine };

struct Appearance {
  std::string description;
  std::optional<std::string> icon;
  std::optional<std::string> background;

  // Compares member by member, so an icon that is not set differs from one set to an empty string.
  friend bool operator==(const Appearance&, const Appearance&) = default;
};

struct Profile {
  Appearance appearance;
  // Takes effect when a text has no "kind" key, so such a profile counts as Custom, not Quick.
  ProfileKind kind = ProfileKind::Custom;
  Uuid id;
  std::string name;
  std::string version;
  Loader loader = Loader::Vanilla;
  std::optional<std::string> loader_version;

  // The id takes part, so two profiles with the same settings but different ids are unequal.
  friend bool operator==(const Profile&, const Profile&) = default;
};

// A whole text as one Profile (a marker file, for example).
Result<Profile> parse_profile(std::string_view text);
std::string serialize_profile(const Profile& profile, json::Form form);

// The loader's written name: "Vanilla", "Fabric", "Quilt", "NeoForge", "Forge" or "OptiFine".
std::string_view loader_name(Loader loader);

json::ReadStatus read_json(json::Reader& reader, ProfileKind& out);
json::ReadStatus read_json(json::Reader& reader, Loader& out);
json::ReadStatus read_json(json::Reader& reader, Appearance& out);
json::ReadStatus read_json(json::Reader& reader, Profile& out);
json::Value write_json(ProfileKind value);
json::Value write_json(Loader value);
json::Value write_json(const Appearance& value);
json::Value write_json(const Profile& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ProfileKind>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Loader>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Appearance>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Profile>);

}  // namespace zenvar
