/*
 * Checks how the list of installed mods is written to and read from JSON. Serialized manifests are
 * compared with literal text, that text is parsed back, and broken texts must give the exact error
 * message. `sodium` builds a full entry in code, while `manifest_text` builds the JSON of one
 * entry with a key dropped or members added. The rules differ by level: the outer object refuses
 * unknown keys, but an entry skips them.
 */
#include "records/mod_manifest.h"

#include <gtest/gtest.h>

#include "support/read_errors.h"

#include <string>
#include <string_view>
#include <utility>

namespace zenvar {
namespace {

using testing::error_of;

InstalledModEntry sodium() {
  InstalledModEntry entry;
  entry.project_id = "AANobbMI";
  entry.version_id = "Yp8wLY1P";
  entry.filename = "sodium-fabric-0.6.5+mc1.21.4.jar";
  entry.sha512 = std::string(128, 'a');
  entry.installed_at = 1735689600;
  entry.user_selected = true;
  entry.enabled = true;
  // The field has an underscore because `requires` is a keyword since C++20; the JSON key is plain
  // `requires`.
  entry.requires_ = {"P7dR8mSH"};
  entry.incompatible = {"optifine", "rubidium"};
  return entry;
}

// An entry's keys but `sha512` and `sha1`, with their values.
constexpr std::pair<std::string_view, std::string_view> kEntryKeys[] = {
    {"project_id", R"("P7dR8mSH")"}, {"version_id", R"("x1")"},  {"filename", R"("fabric-api.jar")"},
    {"installed_at", "7"},           {"user_selected", "false"}, {"enabled", "true"},
    {"requires", "[]"},              {"incompatible", "[]"},
};

// A manifest of one entry object, with one key left out or further members added.
std::string manifest_text(std::string_view left_out, std::string_view more = "") {
  std::string entry;
  for (const auto& [key, value] : kEntryKeys) {
    // An empty `left_out` matches no key, so the full table is written.
    if (key == left_out) continue;
    // The comma depends on whether something has been written, not on the position in the table:
    // with `project_id` left out, `version_id` comes first and must get none. `more` is appended
    // as it stands later on, so it has to bring its own leading comma.
    entry += (entry.empty() ? "" : ",") + ("\"" + std::string(key) + "\":") + std::string(value);
  }
  return R"({"entries":[{)" + entry + std::string(more) + "}]}";
}

TEST(ModManifest, PrettyFileForm) {
  EXPECT_EQ(serialize_manifest(Manifest{}), "{\n  \"entries\": []\n}");
  const std::string expected =
      "{\n"
      "  \"entries\": [\n"
      "    {\n"
      "      \"project_id\": \"AANobbMI\",\n"
      "      \"version_id\": \"Yp8wLY1P\",\n"
      "      \"filename\": \"sodium-fabric-0.6.5+mc1.21.4.jar\",\n"
      "      \"sha512\": \"" + std::string(128, 'a') + "\",\n"
      "      \"sha1\": null,\n"
      "      \"installed_at\": 1735689600,\n"
      "      \"user_selected\": true,\n"
      "      \"enabled\": true,\n"
      "      \"requires\": [\n"
      "        \"P7dR8mSH\"\n"
      "      ],\n"
      "      \"incompatible\": [\n"
      "        \"optifine\",\n"
      "        \"rubidium\"\n"
      "      ]\n"
      "    }\n"
      "  ]\n"
      "}";
  EXPECT_EQ(serialize_manifest(Manifest{{sodium()}}), expected);
  auto read_back = parse_manifest(expected + "\n");
  ASSERT_TRUE(read_back) << read_back.error().text();
  EXPECT_EQ(*read_back, Manifest{{sodium()}});
}

TEST(ModManifest, EntriesWithoutDigestsOrWithUnknownKeysAreWrittenBackWithTheTenKeys) {
  auto manifest = parse_manifest(manifest_text("", R"(,"source":"modrinth","extra":{"a":[1]})"));
  ASSERT_TRUE(manifest) << manifest.error().text();
  ASSERT_EQ(manifest->entries.size(), 1U);
  EXPECT_FALSE(manifest->entries[0].sha512);
  EXPECT_FALSE(manifest->entries[0].sha1);
  // A missing digest is written as null instead of being dropped. The unknown `source` and `extra`
  // are gone, so reading a manifest and writing it back loses such keys.
  EXPECT_EQ(serialize_mod_entries(manifest->entries),
            R"([{"project_id":"P7dR8mSH","version_id":"x1","filename":"fabric-api.jar","sha512":null,"sha1":null,)"
            R"("installed_at":7,"user_selected":false,"enabled":true,"requires":[],"incompatible":[]}])");
  EXPECT_EQ(serialize_mod_entries({}), "[]");
}

TEST(ModManifest, ArrayForms) {
  // The outermost array is the manifest with its one field, the next is the list of entries, and
  // the innermost is an entry with ten values in written order. The null is therefore `sha512`,
  // and `abc` is `sha1`.
  auto manifest = parse_manifest(R"([[["p","v","f.jar",null,"abc",18446744073709551615,true,false,["a"],[]]]])");
  ASSERT_TRUE(manifest) << manifest.error().text();
  ASSERT_EQ(manifest->entries.size(), 1U);
  EXPECT_EQ(manifest->entries[0].sha1, "abc");
  EXPECT_EQ(manifest->entries[0].installed_at, 18446744073709551615ULL);
  EXPECT_EQ(manifest->entries[0].requires_, std::vector<std::string>{"a"});
}

TEST(ModManifest, ReadFailures) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Values are checked as they are read, missing fields after the object ends. That is why an
  // entry holding nothing but `installed_at` -1 reports the bad number and not the absent keys.
  // The array form needs its ten values in full, so nine or four fail, although the object form
  // may leave out both digests.
  const Case cases[] = {
      {R"({"entries":[],"version":1})", "unknown field `version`, expected `entries`"},
      {R"({})", "missing field `entries`"},
      {R"({"entries":[],"entries":[]})", "duplicate field `entries`"},
      {R"({"entries":null})", "invalid type: null, expected a sequence"},
      {R"("entries")", "invalid type: string \"entries\", expected struct Manifest"},
      {R"([])", "invalid length 0, expected struct Manifest with 1 element"},
      {R"({"entries":[]} x)", "trailing characters"},
      {manifest_text("enabled"), "missing field `enabled`"},
      {manifest_text("user_selected"), "missing field `user_selected`"},
      {manifest_text("requires"), "missing field `requires`"},
      {manifest_text("incompatible"), "missing field `incompatible`"},
      {manifest_text("project_id"), "missing field `project_id`"},
      {manifest_text("", R"(,"enabled":false)"), "duplicate field `enabled`"},
      {R"({"entries":[{"installed_at":-1}]})", "invalid value: integer `-1`, expected u64"},
      {R"({"entries":[{"installed_at":1.5}]})", "invalid type: floating point `1.5`, expected u64"},
      {R"({"entries":[{"sha1":5}]})", "invalid type: integer `5`, expected a string"},
      {R"({"entries":[{"requires":[1]}]})", "invalid type: integer `1`, expected a string"},
      {R"({"entries":[["p","v","f.jar",null,null,1,true,true,[]]]})",
       "invalid length 9, expected struct Entry with 10 elements"},
      {R"({"entries":[["p","v","f.jar",null]]})", "invalid length 4, expected struct Entry with 10 elements"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(parse_manifest(c.text)), c.error) << c.text;
  }
}

}  // namespace
}  // namespace zenvar
