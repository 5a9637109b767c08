/*
 * Checks the two readers of version lists and the writers that turn versions back into JSON text.
 * read_manifest_versions takes entries as objects or as four-element arrays, while
 * read_catalog_versions takes objects only and adds a release time and an installed flag. Both
 * work on parsed JSON and skip keys they do not know. The failure tables also pin which error is
 * reported when an entry has two faults, and the last tests send written text back through the
 * readers.
 */
#include "records/services/version_manifest.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "records/json/document.h"
#include "support/read_errors.h"

namespace zenvar {
namespace {

using testing::error_text;

// Carries more than the readers return: time, complianceLevel and the nested extra have to be
// skipped, whatever their type.
constexpr const char* kEntry = R"({"id":"1.21.4","type":"release",
    "url":"https://piston-meta.mojang.com/v1/packages/abc/1.21.4.json",
    "time":"2024-12-03T10:24:48+00:00","releaseTime":"2024-12-03T10:12:57+00:00",
    "sha1":"0123456789abcdef0123456789abcdef01234567","complianceLevel":1,"extra":{"a":[null,{}]}})";

// Parses kEntry anew on each call and lays the changes over it. The value "-" removes a key, so it
// cannot be used as a real value.
nlohmann::json entry_with(const nlohmann::json& change) {
  nlohmann::json entry = nlohmann::json::parse(kEntry);
  for (const auto& [key, value] : change.items()) {
    if (value == "-") {
      entry.erase(key);
    } else {
      entry[key] = value;
    }
  }
  return entry;
}

TEST(ManifestVersions, ReadsEntriesOfBothShapes) {
  // The array form has no keys and is read as id, url, sha1, type, which is not the order kEntry
  // uses.
  const nlohmann::json versions = nlohmann::json::array(
      {nlohmann::json::parse(kEntry), nlohmann::json::parse(R"(["24w14a","https://x/24w14a.json","ff","snapshot"])")});
  auto manifest = read_manifest_versions(versions);
  ASSERT_TRUE(manifest) << manifest.error().text();
  EXPECT_EQ(*manifest,
            (std::vector<ManifestVersion>{
                {"1.21.4", "https://piston-meta.mojang.com/v1/packages/abc/1.21.4.json",
                 "0123456789abcdef0123456789abcdef01234567", "release"},
                {"24w14a", "https://x/24w14a.json", "ff", "snapshot"}}));

  auto catalog = read_catalog_versions(nlohmann::json::array({nlohmann::json::parse(kEntry)}));
  ASSERT_TRUE(catalog) << catalog.error().text();
  // kEntry has no installed key, so the flag comes back false. The release time is that of
  // releaseTime (10:12:57), not of the similar time key (10:24:48).
  EXPECT_EQ(catalog->at(0), (CatalogVersion{"1.21.4", "https://piston-meta.mojang.com/v1/packages/abc/1.21.4.json",
                                            "0123456789abcdef0123456789abcdef01234567", "release",
                                            "2024-12-03T10:12:57+00:00", false}));

  // The manifest's text repeats "id": the parsed value kept the later one.
  auto repeated = read_manifest_versions(
      nlohmann::json::parse(R"([{"id":"old","url":"u","sha1":"s","type":"old_alpha","id":"new"}])"));
  ASSERT_TRUE(repeated) << repeated.error().text();
  EXPECT_EQ(repeated->at(0).id, "new");
  EXPECT_EQ(repeated->at(0).type, "old_alpha");

  EXPECT_TRUE(read_manifest_versions(nlohmann::json::array()).value().empty());
  EXPECT_TRUE(read_catalog_versions(nlohmann::json::array()).value().empty());
}

TEST(ManifestVersions, ReadFailures) {
  struct Case {
    nlohmann::json versions;
    const char* message;
  };
  // The inner braces build the list of versions, so a case without them, such as the bare nullptr,
  // tests the list itself. When id and url are both absent, id is named. Three array elements give
  // a length error with the expected count, while five are reported as too many.
  const Case cases[] = {
      {nullptr, "invalid type: null, expected a sequence"},
      {nlohmann::json::object(), "invalid type: map, expected a sequence"},
      {{entry_with({{"sha1", nullptr}})}, "invalid type: null, expected a string"},
      {{entry_with({{"sha1", "-"}})}, "missing field `sha1`"},
      {{entry_with({{"id", "-"}, {"url", "-"}})}, "missing field `id`"},
      // A value of the wrong type is reported before an absent field.
      {{entry_with({{"id", "-"}, {"type", 1}})}, "invalid type: integer `1`, expected a string"},
      {{nlohmann::json::parse(kEntry), nlohmann::json::parse(R"(["a","b","c"])")},
       "invalid length 3, expected struct Version with 4 elements"},
      {{nlohmann::json::parse(R"(["a","b","c","d","e"])")}, "invalid length 5, expected fewer elements in array"},
      {{"1.21"}, "invalid type: string \"1.21\", expected struct Version"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_text(read_manifest_versions(c.versions)), c.message) << c.versions;
}

TEST(CatalogVersions, DefaultsAndReadFailures) {
  // "ReleaseTime" is another key, skipped.
  auto defaults =
      read_catalog_versions(nlohmann::json::array({entry_with({{"releaseTime", "-"}, {"ReleaseTime", "x"}})}));
  ASSERT_TRUE(defaults) << defaults.error().text();
  // Leaving out releaseTime gives an empty text, but a null there is an error in the table below;
  // the same holds for installed and its default of false.
  EXPECT_EQ(defaults->at(0).release_time, "");
  EXPECT_FALSE(defaults->at(0).installed);
  auto installed = read_catalog_versions(nlohmann::json::array({entry_with({{"installed", true}})}));
  EXPECT_TRUE(installed.value().at(0).installed);

  struct Case {
    nlohmann::json versions;
    const char* message;
  };
  // Most rows with two faults show the order of checks: a wrong releaseTime wins over a wrong id,
  // and a wrong url wins over an absent sha1. {nullptr} is a list holding one null, so the entry
  // is at fault, whereas the bare nullptr is no list at all.
  const Case cases[] = {
      {{entry_with({{"releaseTime", nullptr}})}, "invalid type: null, expected a string"},
      {{entry_with({{"installed", nullptr}})}, "invalid type: null, expected a boolean"},
      {{nlohmann::json::parse(kEntry), entry_with({{"installed", "yes"}})},
       "invalid type: string \"yes\", expected a boolean"},
      // The installed flag and the release time are checked before the identity texts.
      {{entry_with({{"id", "-"}, {"installed", 1}})}, "invalid type: integer `1`, expected a boolean"},
      {{entry_with({{"id", 5}, {"releaseTime", false}})}, "invalid type: boolean `false`, expected a string"},
      {{entry_with({{"sha1", "-"}, {"url", 7}})}, "invalid type: integer `7`, expected a string"},
      {{entry_with({{"sha1", "-"}, {"id", "-"}})}, "missing field `id`"},
      {{nlohmann::json::parse(R"(["a","b","c","d"])")}, "invalid type: sequence, expected struct CatalogVersion"},
      {{nullptr}, "invalid type: null, expected struct CatalogVersion"},
      {nullptr, "invalid type: null, expected a sequence"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_text(read_catalog_versions(c.versions)), c.message) << c.versions;
}

TEST(ManifestVersions, WrittenForm) {
  // The quote, newline and tab must be escaped in the text and come back unchanged when it is read
  // again.
  const ManifestVersion version{"1.21 \"x\"\n", "https://a/b.json", "ab\t", "release"};
  const std::string text = serialize_manifest_version(version);
  EXPECT_EQ(text, R"({"id":"1.21 \"x\"\n","url":"https://a/b.json","sha1":"ab\t","type":"release"})");
  EXPECT_EQ(read_manifest_versions(nlohmann::json::array({nlohmann::json::parse(text)})).value().at(0), version);
}

TEST(CatalogVersions, WrittenForms) {
  const std::vector<CatalogVersion> versions{{"1.21", "u", "s", "release", "", false},
                                             {"24w14a", "v", "t", "snapshot", "2024-04-03", true}};
  // Comparing text rather than parsed values pins the key order as well. An empty release time and
  // a false flag are written out, not dropped, and both ways of writing the list must give
  // identical text.
  const std::string expected =
      R"([{"id":"1.21","url":"u","sha1":"s","type":"release","releaseTime":"","installed":false},)"
      R"({"id":"24w14a","url":"v","sha1":"t","type":"snapshot","releaseTime":"2024-04-03","installed":true}])";
  EXPECT_EQ(serialize_catalog_versions(versions), expected);
  EXPECT_EQ(json::dump(write_catalog_versions(versions), json::Form::Compact), expected);
  EXPECT_EQ(read_catalog_versions(nlohmann::json::parse(expected)).value(), versions);
}

}  // namespace
}  // namespace zenvar
