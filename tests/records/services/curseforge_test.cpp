/*
 * Checks the reading of CurseForge file records from parsed JSON values and the compact list
 * written back. Since the input is parsed beforehand, error messages are compared without a place
 * in the text, and a repeated key has already been settled by the parser. required_keys() gives a
 * valid object whose keys the tests then spoil or replace, while full_file() feeds the writing and
 * round-trip test.
 */
#include "records/services/curseforge.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "records/json/document.h"
#include "support/read_errors.h"

namespace zenvar {
namespace {

using testing::error_text;

// The eight keys a file must have.
nlohmann::json required_keys() {
  // Each call parses a new object, so a test may erase or replace keys without changing what the
  // next one starts from.
  return nlohmann::json::parse(R"({"id":3001,"modId":238222,"displayName":"JEI 19.0","fileName":"jei.jar",
      "fileLength":1024,"releaseType":1,"fileDate":"2024-05-01T10:00:00Z","gameVersions":["1.21","NeoForge"]})");
}

CfFile full_file() {
  CfFile file;
  file.id = 3001;
  file.mod_id = 238222;
  file.display_name = "JEI \"19\"";
  file.file_name = "jei.jar";
  // Above the u32 limit of 4294967295, so the length has to stay 64 bits wide in both directions.
  file.file_length = 5000000000ULL;
  file.release_type = 2;
  file.file_date = "2024-05-01T10:00:00Z";
  file.game_versions = {"1.21", "Forge"};
  file.download_url = "https://edge.forgecdn.net/files/3001/jei.jar";
  file.hashes = {Hash{"0123456789abcdef0123456789abcdef01234567", 1}, Hash{"md5", 2}};
  file.dependencies = {CfDependency{306612, 3}};
  // Differs from the default, which is true, so a lost `isAvailable` would show in the round trip.
  file.is_available = false;
  return file;
}

TEST(CurseForgeFile, RequiredKeysOnlyTakeTheDefaults) {
  nlohmann::json object = required_keys();
  object["GameVersions"] = 5;  // another key: keys are matched with their case
  object["screenshots"] = nlohmann::json::parse(R"([{"url":null}])");
  auto file = read_cf_file(object);
  ASSERT_TRUE(file) << file.error().text();
  EXPECT_EQ(file->id, 3001U);
  EXPECT_EQ(file->mod_id, 238222U);
  EXPECT_EQ(file->game_versions, (std::vector<std::string>{"1.21", "NeoForge"}));
  EXPECT_FALSE(file->download_url);
  EXPECT_TRUE(file->hashes.empty());
  EXPECT_TRUE(file->dependencies.empty());
  EXPECT_TRUE(file->is_available);

  // Null means no address here, the same as leaving the key out. `hashes` and `dependencies` may
  // be left out too, but are refused when null.
  object["downloadUrl"] = nullptr;
  object["fileLength"] = 5000000000ULL;
  // One list may mix both forms of its elements. The array form goes by position, value then algo,
  // and modId then relationType; the extra `fileId` is skipped.
  object["hashes"] = nlohmann::json::parse(R"([{"value":"ab","algo":2},["cd",1]])");
  object["dependencies"] = nlohmann::json::parse(R"([{"modId":7,"relationType":3,"fileId":1},[8,2]])");
  file = read_cf_file(object);
  ASSERT_TRUE(file) << file.error().text();
  EXPECT_FALSE(file->download_url);
  EXPECT_EQ(file->file_length, 5000000000ULL);
  EXPECT_EQ(file->hashes, (std::vector<Hash>{{"ab", 2}, {"cd", 1}}));
  EXPECT_EQ(file->dependencies, (std::vector<CfDependency>{{7, 3}, {8, 2}}));
}

TEST(CurseForgeFile, ReadFailures) {
  struct Case {
    const char* key;
    nlohmann::json value;  // null with `remove`: the key is taken out
    bool remove;
    const char* message;
  };
  // Errors inside a nested element come out without the key or index they sit under: a hash
  // without `algo` gives just "missing field `algo`". An array of three for the two-field hash is
  // refused by its length.
  const Case cases[] = {
      {"hashes", nullptr, false, "invalid type: null, expected a sequence"},
      {"dependencies", nullptr, false, "invalid type: null, expected a sequence"},
      {"isAvailable", "true", false, "invalid type: string \"true\", expected a boolean"},
      {"id", 4294967296ULL, false, "invalid value: integer `4294967296`, expected u32"},
      {"releaseType", -1, false, "invalid value: integer `-1`, expected u32"},
      {"fileLength", -5, false, "invalid value: integer `-5`, expected u64"},
      {"displayName", nullptr, false, "invalid type: null, expected a string"},
      {"downloadUrl", 5, false, "invalid type: integer `5`, expected a string"},
      {"modId", nullptr, true, "missing field `modId`"},
      {"gameVersions", nullptr, true, "missing field `gameVersions`"},
      {"hashes", nlohmann::json::parse(R"([{"value":"ab"}])"), false, "missing field `algo`"},
      {"hashes", nlohmann::json::parse(R"([["ab"]])"), false, "invalid length 1, expected struct Hash with 2 elements"},
      {"hashes", nlohmann::json::parse(R"([["ab",1,0]])"), false, "invalid length 3, expected fewer elements in array"},
      {"hashes", nlohmann::json::parse(R"(["ab"])"), false, "invalid type: string \"ab\", expected struct Hash"},
      {"dependencies", nlohmann::json::parse(R"([[1]])"), false,
       "invalid length 1, expected struct Dependency with 2 elements"},
      {"dependencies", nlohmann::json::parse(R"([{"modId":1}])"), false, "missing field `relationType`"},
  };
  for (const Case& c : cases) {
    nlohmann::json object = required_keys();
    // A null value cannot stand for removal, because null itself is tested: `hashes` set to null
    // fails, while `hashes` taken out reads as empty.
    if (c.remove) {
      object.erase(c.key);
    } else {
      object[c.key] = c.value;
    }
    EXPECT_EQ(error_text(read_cf_file(object)), c.message) << c.key << " = " << c.value;
  }

  // A number with a fraction is floating point, whatever its value.
  nlohmann::json fraction = required_keys();
  // The check below leaves the middle of the message open, so the test does not depend on how the
  // number is printed.
  fraction["id"] = 12.0;
  const std::string message = error_text(read_cf_file(fraction));
  EXPECT_TRUE(message.starts_with("invalid type: ") && message.ends_with(", expected u32")) << message;

  // Of several missing keys the first in declaration order is named.
  nlohmann::json two_missing = required_keys();
  two_missing.erase("fileDate");
  two_missing.erase("modId");
  EXPECT_EQ(error_text(read_cf_file(two_missing)), "missing field `modId`");
  EXPECT_EQ(error_text(read_cf_file("file")), "invalid type: string \"file\", expected struct CfFile");
}

TEST(CurseForgeFile, ArrayForm) {
  // The eight required fields and then downloadUrl, in order. The last three of the twelve may be
  // cut off and take their defaults.
  const nlohmann::json nine =
      nlohmann::json::parse(R"([1,2,"Name","n.jar",10,1,"2024",["1.21"],"https://edge.forgecdn.net/n.jar"])");
  auto file = read_cf_file(nine);
  ASSERT_TRUE(file) << file.error().text();
  EXPECT_EQ(file->download_url, "https://edge.forgecdn.net/n.jar");
  EXPECT_TRUE(file->hashes.empty());
  EXPECT_TRUE(file->dependencies.empty());
  EXPECT_TRUE(file->is_available);

  nlohmann::json eight = nine;
  // Takes out downloadUrl. An object may lack it, but an array must hold its place, if only with
  // the null pushed below.
  eight.erase(8);
  EXPECT_EQ(error_text(read_cf_file(eight)), "invalid length 8, expected struct CfFile with 12 elements");
  nlohmann::json nine_with_null = eight;
  nine_with_null.push_back(nullptr);
  EXPECT_FALSE(read_cf_file(nine_with_null).value().download_url);
  nlohmann::json thirteen = nine;
  // Two empty lists and true are valid for the remaining fields, so the 0 after them leaves the
  // length as the one thing wrong: 9 + 4 = 13, one more than the record has.
  for (const nlohmann::json& more : {nlohmann::json::array(), nlohmann::json::array(), nlohmann::json(true),
                                     nlohmann::json(0)}) {
    thirteen.push_back(more);
  }
  EXPECT_EQ(error_text(read_cf_file(thirteen)), "invalid length 13, expected fewer elements in array");
}

TEST(CurseForgeFile, ListsAndDuplicateKeys) {
  // The first element is good, but the list fails as a whole and gives the error of the second.
  nlohmann::json second = required_keys();
  second.erase("fileDate");
  EXPECT_EQ(error_text(read_cf_files(nlohmann::json::array({required_keys(), second}))), "missing field `fileDate`");
  EXPECT_EQ(error_text(read_cf_files(required_keys())), "invalid type: map, expected a sequence");
  EXPECT_TRUE(read_cf_files(nlohmann::json::array()).value().empty());

  // The answer's text names "fileName" twice; the parsed value kept the later one.
  auto files = read_cf_files(nlohmann::json::parse(R"([{"id":1,"modId":2,"displayName":"d","fileName":"first.jar",
      "fileLength":1,"releaseType":1,"fileDate":"x","gameVersions":[],"fileName":"second.jar"}])"));
  ASSERT_TRUE(files) << files.error().text();
  EXPECT_EQ(files->at(0).file_name, "second.jar");
}

TEST(CurseForgeFile, CompactListWrittenInDeclarationOrder) {
  // Left at the defaults apart from the ids, to show that empty texts, empty lists and null are
  // written out, not dropped.
  CfFile bare;
  bare.id = 1;
  bare.mod_id = 2;
  // Keys follow the declaration at both levels: `value` comes before `algo`, which sorting would
  // turn round.
  EXPECT_EQ(serialize_cf_files({full_file(), bare}),
            R"([{"id":3001,"modId":238222,"displayName":"JEI \"19\"","fileName":"jei.jar","fileLength":5000000000,)"
            R"("releaseType":2,"fileDate":"2024-05-01T10:00:00Z","gameVersions":["1.21","Forge"],)"
            R"("downloadUrl":"https://edge.forgecdn.net/files/3001/jei.jar",)"
            R"("hashes":[{"value":"0123456789abcdef0123456789abcdef01234567","algo":1},{"value":"md5","algo":2}],)"
            R"("dependencies":[{"modId":306612,"relationType":3}],"isAvailable":false},)"
            R"({"id":1,"modId":2,"displayName":"","fileName":"","fileLength":0,"releaseType":0,"fileDate":"",)"
            R"("gameVersions":[],"downloadUrl":null,"hashes":[],"dependencies":[],"isAvailable":true}])");
  EXPECT_EQ(serialize_cf_files({}), "[]");

  auto read_back = read_cf_files(nlohmann::json::parse(serialize_cf_files({full_file(), bare})));
  ASSERT_TRUE(read_back) << read_back.error().text();
  EXPECT_EQ(*read_back, (std::vector<CfFile>{full_file(), bare}));
}

}  // namespace
}  // namespace zenvar
