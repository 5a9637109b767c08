/*
 * Checks how the search arguments of two commands, curseforge_search and mods_search, are read
 * from parsed JSON. The helpers cf and modrinth put a search under the "search" key and call the
 * matching reader, and the tests compare the struct or the full error text. Each search may be an
 * object, where unknown keys are refused, or an array read by position. Cases start from an
 * accepted search with only the needed keys and change it, which keeps every failure tied to a
 * small difference.
 */
#include "records/services/search_args.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/read_errors.h"

namespace zenvar {
namespace {

using testing::error_text;

// This list is part of the unknown-field error, so adding, renaming or reordering a search key
// changes the expected text.
constexpr const char* kCfKeys =
    "expected one of `kind`, `query`, `sort`, `category`, `game_version`, `fabric`, `loader`, `index`, `page_size`";
constexpr const char* kModrinthKeys =
    "expected one of `categories`, `query`, `sort`, `category`, `loader`, `game_version`, `environment`, `offset`, "
    "`limit`, `project_type`";

// Accepted as it stands, with the optional category, game_version and loader left out. Tests lay
// further keys over a copy or remove one.
nlohmann::json cf_required() {
  return nlohmann::json::parse(
      R"({"kind":"mod","query":"jei","sort":"downloads","fabric":false,"index":0,"page_size":20})");
}

nlohmann::json modrinth_required() {
  return nlohmann::json::parse(R"({"query":"sodium","sort":"relevance","offset":0,"limit":20})");
}

// The command name passed here comes back in the error prefix, so it must match the one the
// failure tests expect.
Result<CfSearch> cf(const nlohmann::json& search) {
  return read_cf_search(nlohmann::json{{"search", search}}, "curseforge_search");
}

Result<ModrinthSearch> modrinth(const nlohmann::json& search) {
  return read_modrinth_search(nlohmann::json{{"search", search}}, "mods_search");
}

TEST(CfSearchArgs, RequiredKeysOnlyAndEveryKey) {
  auto minimal = cf(cf_required());
  ASSERT_TRUE(minimal) << minimal.error().text();
  EXPECT_EQ(*minimal, (CfSearch{"mod", "jei", "downloads", std::nullopt, std::nullopt, false, std::nullopt, 0, 20}));

  nlohmann::json full = cf_required();
  full.update(nlohmann::json::parse(R"({"category":423,"game_version":"1.21","loader":"None","fabric":true})"));
  // The loader name "None" reads as Loader::Vanilla, whereas an absent or null loader gives no
  // value at all; the two results must stay apart.
  EXPECT_EQ(cf(full).value(), (CfSearch{"mod", "jei", "downloads", 423, "1.21", true, Loader::Vanilla, 0, 20}));

  nlohmann::json nulls = cf_required();
  nulls.update(nlohmann::json::parse(R"({"category":null,"game_version":null,"loader":null})"));
  // Null on an optional key has to give the same search as leaving the key out.
  EXPECT_EQ(cf(nulls).value(), *minimal);

  nlohmann::json object_loader = cf_required();
  // A loader may also be written as an object whose single key is the name, with null as its
  // value.
  object_loader["loader"] = nlohmann::json::parse(R"({"NeoForge":null})");
  EXPECT_EQ(cf(object_loader).value().loader, Loader::NeoForge);

  // Array elements follow the order of kCfKeys, so fabric comes before loader although the
  // optional keys around it are null here.
  auto array = cf(nlohmann::json::parse(R"(["shader","q","name",null,null,true,null,5,10])"));
  ASSERT_TRUE(array) << array.error().text();
  EXPECT_EQ(*array, (CfSearch{"shader", "q", "name", std::nullopt, std::nullopt, true, std::nullopt, 5, 10}));
}

TEST(CfSearchArgs, ReadFailures) {
  struct Case {
    nlohmann::json change;  // merged into the required keys; a string value "-" removes the key
    std::string message;
  };
  const std::string unknown = "unknown field ";
  // The u32 limits are tried from both sides: -1 is below the range, and 4294967296 is one more
  // than the largest value, 4294967295. Camel-case spellings such as pageSize are unknown keys,
  // not aliases. A loader object must have exactly one key, so naming both Fabric and Forge fails.
  const Case cases[] = {
      {{{"fabric", "-"}}, "missing field `fabric`"},
      {{{"page", 1}}, unknown + "`page`, " + kCfKeys},
      {{{"pageSize", 20}}, unknown + "`pageSize`, " + kCfKeys},
      {{{"gameVersion", "1.21"}}, unknown + "`gameVersion`, " + kCfKeys},
      {{{"category", "6"}}, "invalid type: string \"6\", expected u32"},
      {{{"index", -1}}, "invalid value: integer `-1`, expected u32"},
      {{{"page_size", 4294967296ULL}}, "invalid value: integer `4294967296`, expected u32"},
      {{{"fabric", nullptr}}, "invalid type: null, expected a boolean"},
      {{{"loader", 4}}, "invalid type: integer `4`, expected string or map"},
      {{{"loader", {{"Fabric", nullptr}, {"Forge", nullptr}}}}, "invalid value: map, expected map with a single key"},
      {{{"query", nullptr}}, "invalid type: null, expected a string"},
      // Keys are met in byte order: "aaa" before "kind", "zzz" after it.
      {{{"aaa", 1}, {"kind", 6}}, unknown + "`aaa`, " + kCfKeys},
      {{{"zzz", 1}, {"kind", 6}}, "invalid type: integer `6`, expected a string"},
  };
  const std::string prefix = "invalid args `search` for command `curseforge_search`: ";
  for (const Case& c : cases) {
    nlohmann::json search = cf_required();
    // Each case edits its own fresh copy, so no change carries over to the next. Assigning through
    // the key either replaces a needed value or adds a new key.
    for (const auto& [key, value] : c.change.items()) {
      if (value == "-") {
        search.erase(key);
      } else {
        search[key] = value;
      }
    }
    EXPECT_EQ(error_text(cf(search)), prefix + c.message) << search;
  }

  // Loader names are matched exactly.
  nlohmann::json lower = cf_required();
  lower["loader"] = "fabric";
  const std::string variant = error_text(cf(lower));
  // Only the start is compared, which leaves the list of accepted loader names out of this test.
  EXPECT_TRUE(variant.starts_with(prefix + "unknown variant `fabric`, expected ")) << variant;

  // The reported length depends on which element was missed. Six elements end before loader
  // (position 6, counted from 0); that one may be absent, so reading goes on to index at position
  // 7 and fails with 7. Four elements end before game_version at position 4, which is not forgiven
  // in an array, hence 4.
  EXPECT_EQ(error_text(cf(nlohmann::json::parse(R"(["mod","q","name",null,null,true])"))),
            prefix + "invalid length 7, expected struct Search with 9 elements");
  EXPECT_EQ(error_text(cf(nlohmann::json::parse(R"(["mod","q","name",null])"))),
            prefix + "invalid length 4, expected struct Search with 9 elements");
  EXPECT_EQ(error_text(cf(nlohmann::json::parse(R"(["mod","q","name",null,null,true,null,0,20,1])"))),
            prefix + "invalid length 10, expected fewer elements in array");
  EXPECT_EQ(error_text(cf("mod")), prefix + "invalid type: string \"mod\", expected struct Search");
  // Arguments without a "search" key get the same prefix as a malformed search.
  EXPECT_EQ(error_text(read_cf_search(nlohmann::json::object(), "curseforge_search")),
            prefix + "command curseforge_search missing required key search");
}

TEST(ModrinthSearchArgs, RequiredKeysOnlyAndEveryKey) {
  auto minimal = modrinth(modrinth_required());
  ASSERT_TRUE(minimal) << minimal.error().text();
  EXPECT_TRUE(minimal->categories.empty());
  EXPECT_FALSE(minimal->project_type);
  EXPECT_FALSE(minimal->environment);
  EXPECT_EQ(minimal->limit, 20U);

  nlohmann::json full = modrinth_required();
  full.update(nlohmann::json::parse(R"({"categories":["optimization","utility"],"category":"magic","loader":"fabric",
      "game_version":"1.21.1","environment":"client","project_type":"shader"})"));
  // Here the loader is expected back as the text "fabric", in lower case, where the other search
  // would refuse that spelling.
  EXPECT_EQ(modrinth(full).value(), (ModrinthSearch{{"optimization", "utility"}, "sodium", "relevance", "magic",
                                                    "fabric", "1.21.1", "client", 0, 20, "shader"}));

  // The tenth element, project_type, may be left off the end of the array; the next input fills it
  // with "mod".
  auto nine = modrinth(nlohmann::json::parse(R"([[],"q","newest",null,null,null,null,3,7])"));
  ASSERT_TRUE(nine) << nine.error().text();
  EXPECT_EQ(*nine, (ModrinthSearch{{}, "q", "newest", {}, {}, {}, {}, 3, 7, {}}));
  EXPECT_EQ(modrinth(nlohmann::json::parse(R"([["a"],"q","newest",null,null,null,"server",3,7,"mod"])"))
                .value()
                .project_type,
            "mod");
}

TEST(ModrinthSearchArgs, ReadFailures) {
  const std::string prefix = "invalid args `search` for command `mods_search`: ";
  struct Case {
    nlohmann::json search;
    std::string message;
  };
  nlohmann::json without_offset = modrinth_required();
  without_offset.erase("offset");
  nlohmann::json facets = modrinth_required();
  facets["facets"] = nlohmann::json::array();
  nlohmann::json null_categories = modrinth_required();
  null_categories["categories"] = nullptr;
  nlohmann::json number_category = modrinth_required();
  number_category["categories"] = nlohmann::json::array({"a", 3});
  nlohmann::json bool_limit = modrinth_required();
  bool_limit["limit"] = true;
  // An empty array reports length 1, not 0, because categories at position 0 may be absent and
  // query is the first element missed. With eight elements limit at position 8 is missed, hence 8.
  // Leaving out one null shifts the rest: in the first eight-element array the offset 3 lands on
  // environment, which expects a string. As an object key, categories may be absent but not null.
  const Case cases[] = {
      {without_offset, "missing field `offset`"},
      {facets, std::string("unknown field `facets`, ") + kModrinthKeys},
      {null_categories, "invalid type: null, expected a sequence"},
      {number_category, "invalid type: integer `3`, expected a string"},
      {bool_limit, "invalid type: boolean `true`, expected u32"},
      {nlohmann::json::array(), "invalid length 1, expected struct Search with 10 elements"},
      {nlohmann::json::parse(R"([[],"q","newest",null,null,null,3,7])"),
       "invalid type: integer `3`, expected a string"},
      {nlohmann::json::parse(R"([[],"q","newest",null,null,null,null,3])"),
       "invalid length 8, expected struct Search with 10 elements"},
      {nlohmann::json::parse(R"([[],"q","newest",null,null,null,null,3,7,null,1])"),
       "invalid length 11, expected fewer elements in array"},
      {nlohmann::json(5), "invalid type: integer `5`, expected struct Search"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_text(modrinth(c.search)), prefix + c.message) << c.search;
}

}  // namespace
}  // namespace zenvar
