/*
 * Covers the profile record on two routes: as text through `parse_profile` and
 * `serialize_profile`, and as command arguments through `json::read_argument`. The text tests
 * start with the smallest accepted object, go on to refused and alternate spellings, and end with
 * the written layout and a round trip in both forms. Both routes know the same variant and field
 * names, but they differ in how they treat a null loader and word the error for an overlong array.
 */
#include "records/profile.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "records/json/args.h"
#include "records/json/document.h"

namespace zenvar {
namespace {

// The lowercase form with hyphens that `to_string` must give, whichever accepted spelling was
// read.
constexpr const char* kId = "0f8fad5b-d9cb-469f-a165-70867728950e";

Profile sample_profile() {
  Profile profile;
  profile.id = *Uuid::parse(kId);
  profile.name = "Hayatta Kalma";
  profile.version = "1.21.4";
  profile.loader = Loader::Fabric;
  profile.loader_version = "0.16.10";
  profile.appearance.description = "Ana dünya \"ev\"";
  profile.appearance.icon = "builtin:profile-icon";
  return profile;
}

TEST(ProfileRecord, MinimalObjectTakesEveryDefault) {
  // `id`, `name` and `version` are the keys a profile can't do without; the other four have
  // defaults.
  auto profile = parse_profile(R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"A","version":"1.20.1"})");
  ASSERT_TRUE(profile) << profile.error().text();
  EXPECT_EQ(profile->kind, ProfileKind::Custom);
  EXPECT_EQ(profile->loader, Loader::Vanilla);
  EXPECT_FALSE(profile->loader_version);
  EXPECT_EQ(profile->appearance, Appearance{});
}

TEST(ProfileRecord, ReadFailures) {
  struct Case {
    const char* text;
    const char* error_prefix;
  };
  // The empty array reports length 2, not 0: appearance and kind at positions 0 and 1 fall back to
  // defaults, and `id` at position 2 is the first element that can't. In the longer array, seven
  // elements fill the record and the eighth gives `trailing characters`. A null `kind` is refused,
  // although a null `loader` is read as `Vanilla`.
  const Case cases[] = {
      {R"({})", "missing field `id`"},
      {R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"A"})", "missing field `version`"},
      {R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"A","name":"B","version":"1"})",
       "duplicate field `name`"},
      {R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950","name":"A","version":"1"})",
       "invalid value: string \"0f8fad5b-d9cb-469f-a165-70867728950\", expected a formatted UUID string"},
      {R"({"id":5,"name":"A","version":"1"})", "invalid type: integer `5`, expected a formatted UUID string"},
      {R"({"kind":null,"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"A","version":"1"})", "expected value"},
      {R"({"loader":"fabric","id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"A","version":"1"})",
       "unknown variant `fabric`, expected one of `None`, `Vanilla`, `Fabric`, `Quilt`, `NeoForge`, `Forge`, "
       "`OptiFine`"},
      {R"({"appearance":{"colour":1},"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"A","version":"1"})",
       "unknown field `colour`, expected one of `description`, `icon`, `background`"},
      {R"({"appearance":null,"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"A","version":"1"})",
       "invalid type: null, expected struct Appearance"},
      {R"({"appearance":{"description":null},"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"A","version":"1"})",
       "invalid type: null, expected a string"},
      {R"([])", "invalid length 2, expected struct Profile with 7 elements"},
      {R"([{},"Quick","0f8fad5b-d9cb-469f-a165-70867728950e","A","1",null,null,1])", "trailing characters"},
      {R"("profile")", "invalid type: string \"profile\", expected struct Profile"},
      {"{\"id\":\"0f8fad5b-d9cb-469f-a165-70867728950e\",\"name\":\"A\",\"version\":\"1\"} x",
       "trailing characters"},
  };
  for (const Case& c : cases) {
    auto profile = parse_profile(c.text);
    ASSERT_FALSE(profile) << c.text;
    EXPECT_TRUE(profile.error().text().starts_with(c.error_prefix)) << c.text << "\n-> " << profile.error().text();
    // The texts are single lines, so the line number is 1 throughout; the column is left open.
    EXPECT_NE(profile.error().text().find(" at line 1 column "), std::string::npos) << profile.error().text();
  }
}

TEST(ProfileRecord, AcceptedAlternateForms) {
  // The id may come without hyphens, in braces, in capitals or with a `urn:uuid:` prefix in mixed
  // case. The loader may be `None`, null, absent, or an object whose key names the variant and
  // whose value is null.
  const char* same_id[] = {
      R"({"id":"0F8FAD5BD9CB469FA16570867728950E","name":"A","version":"1"})",
      R"({"id":"{0f8fad5b-d9cb-469f-a165-70867728950e}","name":"A","version":"1"})",
      R"({"id":"URN:uuid:0f8fad5b-d9cb-469f-a165-70867728950e","name":"A","version":"1"})",
      R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"A","version":"1","loader":"None"})",
      R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"A","version":"1","loader":null,"extra":[1,{"a":2}]})",
      R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"A","version":"1","loader":{"Vanilla":null}})",
  };
  for (const char* text : same_id) {
    auto profile = parse_profile(text);
    ASSERT_TRUE(profile) << text << " -> " << profile.error().text();
    EXPECT_EQ(profile->id.to_string(), kId);
    EXPECT_EQ(profile->loader, Loader::Vanilla);
    // Whichever spelling came in, `Vanilla` goes out, so a profile that says `None` gets a
    // different text when it is written back.
    EXPECT_NE(serialize_profile(*profile, json::Form::Compact).find(R"("loader":"Vanilla")"), std::string::npos);
  }
  // Five of seven elements are enough, as the two loader fields at the end have defaults.
  auto from_array = parse_profile(R"([{}, "Quick", "0f8fad5b-d9cb-469f-a165-70867728950e", "A", "1"] )");
  ASSERT_TRUE(from_array) << from_array.error().text();
  EXPECT_EQ(from_array->kind, ProfileKind::Quick);
}

TEST(ProfileRecord, PrettyMarkerLayout) {
  // Quotation marks are escaped while `ü` stays as plain UTF-8, and the unset background is
  // written as null instead of being left out.
  const std::string expected =
      "{\n"
      "  \"appearance\": {\n"
      "    \"description\": \"Ana dünya \\\"ev\\\"\",\n"
      "    \"icon\": \"builtin:profile-icon\",\n"
      "    \"background\": null\n"
      "  },\n"
      "  \"kind\": \"Custom\",\n"
      "  \"id\": \"0f8fad5b-d9cb-469f-a165-70867728950e\",\n"
      "  \"name\": \"Hayatta Kalma\",\n"
      "  \"version\": \"1.21.4\",\n"
      "  \"loader\": \"Fabric\",\n"
      "  \"loader_version\": \"0.16.10\"\n"
      "}";
  EXPECT_EQ(serialize_profile(sample_profile(), json::Form::Pretty), expected);
}

TEST(ProfileRecord, BothFormsReadBackTheSameRecord) {
  for (json::Form form : {json::Form::Compact, json::Form::Pretty}) {
    auto read_back = parse_profile(serialize_profile(sample_profile(), form));
    ASSERT_TRUE(read_back) << read_back.error().text();
    EXPECT_EQ(*read_back, sample_profile());
  }
  // Spaces can't be ruled out the same way, because the name and the description contain some.
  EXPECT_EQ(serialize_profile(sample_profile(), json::Form::Compact).find_first_of("\n\t"), std::string::npos);
}

TEST(ProfileArguments, LoaderKindAndAppearance) {
  const auto args = nlohmann::json::parse(
      R"({"loader":"None","nullLoader":null,"objectLoader":{"Forge":null},"kind":"Quick","badKind":"quick",
          "appearance":{"icon":null},"badAppearance":{"description":"x","theme":"y"},"longAppearance":["a",null,null,null]})");
  EXPECT_EQ(json::read_argument<Loader>(args, "install_version", "loader").value(), Loader::Vanilla);
  EXPECT_EQ(json::read_argument<Loader>(args, "install_version", "objectLoader").value(), Loader::Forge);
  // Null does not mean `Vanilla` here, unlike in a profile's text; an argument that may be empty
  // has to be read as `std::optional`. The message names the key and the command, with no line or
  // column, as the arguments are already parsed.
  EXPECT_EQ(json::read_argument<Loader>(args, "install_version", "nullLoader").error().text(),
            "invalid args `nullLoader` for command `install_version`: invalid type: null, expected string or map");
  EXPECT_EQ(json::read_argument<Loader>(args, "install_version", "missing").error().text(),
            "invalid args `missing` for command `install_version`: command install_version missing required key "
            "missing");
  // `value()` unwraps the read, so the check is on the inner optional: the read succeeded and
  // holds nothing, for a null as well as for an absent key. Without it, the success of the read
  // itself would be tested.
  EXPECT_FALSE(json::read_argument<std::optional<Loader>>(args, "list_loader_versions", "nullLoader").value());
  EXPECT_FALSE(json::read_argument<std::optional<Loader>>(args, "list_loader_versions", "missing").value());
  EXPECT_EQ(json::read_argument<std::optional<ProfileKind>>(args, "list_profiles", "kind").value(), ProfileKind::Quick);
  EXPECT_FALSE(json::read_argument<std::optional<ProfileKind>>(args, "list_profiles", "missing").value());
  EXPECT_EQ(json::read_argument<std::optional<ProfileKind>>(args, "list_profiles", "badKind").error().text(),
            "invalid args `badKind` for command `list_profiles`: unknown variant `quick`, expected `Quick` or `Custom`");
  EXPECT_EQ(json::read_argument<Appearance>(args, "create_wizard_profile", "appearance").value(), Appearance{});
  EXPECT_EQ(json::read_argument<Appearance>(args, "create_wizard_profile", "badAppearance").error().text(),
            "invalid args `badAppearance` for command `create_wizard_profile`: unknown field `theme`, expected one of "
            "`description`, `icon`, `background`");
  // Four elements for three fields. An overlong profile array read from text gives `trailing
  // characters`, but here the message states the length, 4.
  EXPECT_EQ(json::read_argument<Appearance>(args, "create_wizard_profile", "longAppearance").error().text(),
            "invalid args `longAppearance` for command `create_wizard_profile`: invalid length 4, expected fewer "
            "elements in array");
}

}  // namespace
}  // namespace zenvar
