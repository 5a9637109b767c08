/*
 * Checks two readers of Fabric data: one takes loader versions from parsed JSON values, the other
 * takes mod metadata straight from text. The difference shows in the errors. Messages from values
 * are compared whole, while messages from text also carry a place, which is checked for and
 * stripped before comparing. Both readers accept an object or an array and skip object keys they
 * do not know.
 */
#include "records/services/fabric_meta.h"

#include <gtest/gtest.h>

#include "records/json/document.h"
#include "support/read_errors.h"

namespace zenvar {
namespace {

using testing::error_text;
using testing::has_place;
using testing::without_place;

TEST(LoaderVersionRecord, ReadsObjectAndArrayForms) {
  struct Case {
    const char* value;
    LoaderVersion expected;
  };
  // `stable` may be left out of either form and is then false. In the first case `separator`,
  // `build` and `maven` are skipped.
  const Case cases[] = {
      {R"({"separator":".","build":10,"maven":"net.fabricmc:fabric-loader:0.16.10","version":"0.16.10",
           "stable":true})",
       {"0.16.10", true}},
      {R"({"version":"0.17.0-beta.1"})", {"0.17.0-beta.1", false}},
      {R"(["0.15.0"])", {"0.15.0", false}},
      {R"(["0.15.0",true])", {"0.15.0", true}},
  };
  for (const Case& c : cases) {
    auto loader = read_loader_version(nlohmann::json::parse(c.value));
    ASSERT_TRUE(loader) << c.value << " -> " << loader.error().text();
    EXPECT_EQ(*loader, c.expected) << c.value;
  }
}

TEST(LoaderVersionRecord, ReadFailures) {
  // What a loader list hands over: the `loader` member of each element, null when it has none.
  const nlohmann::json element = nlohmann::json::parse(R"({"intermediary":{"version":"1.21"}})");
  // The element has `intermediary` alone, so value() returns its fallback, a null value, and the
  // reader refuses it.
  EXPECT_EQ(error_text(read_loader_version(element.value("loader", nlohmann::json()))),
            "invalid type: null, expected struct LoaderVersion");

  struct Case {
    const char* value;
    const char* message;
  };
  // Leaving `stable` out is fine, but null is not taken as false. An empty array fails at length 0
  // because `version` has no default.
  const Case cases[] = {
      {R"({"version":"0.16.10","stable":null})", "invalid type: null, expected a boolean"},
      {R"({"version":16,"stable":true})", "invalid type: integer `16`, expected a string"},
      {R"({"stable":true})", "missing field `version`"},
      {R"([])", "invalid length 0, expected struct LoaderVersion with 2 elements"},
      {R"(["0.16.10",true,1])", "invalid length 3, expected fewer elements in array"},
      {R"("0.16.10")", "invalid type: string \"0.16.10\", expected struct LoaderVersion"},
      {R"(true)", "invalid type: boolean `true`, expected struct LoaderVersion"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_text(read_loader_version(nlohmann::json::parse(c.value))), c.message) << c.value;
  }
}

TEST(LoaderVersionRecord, WrittenForm) {
  // Sorted keys would put `stable` first; the written form keeps `version` ahead.
  EXPECT_EQ(json::dump(write_json(LoaderVersion{"0.16.10", true}), json::Form::Compact),
            R"({"version":"0.16.10","stable":true})");
}

// A predicate may be a string, a list or an object, and its JSON value is stored unchanged,
// without a check of its shape.
TEST(FabricMetaRecord, ReadsTheFourFieldsAndKeepsPredicatesAsTheyAre) {
  auto meta = parse_fabric_meta(R"({"schemaVersion":1,"id":"iris","version":"1.8.0+mc1.21",
      "entrypoints":{"client":["net.irisshaders.iris.Iris"]},
      "depends":{"sodium":">=0.6.0","minecraft":["1.21","1.21.1"],"java":{"odd":true},"fabric":"*","fabric":"1"},
      "breaks":{"optifabric":"*"}} )");
  ASSERT_TRUE(meta) << meta.error().text();
  EXPECT_EQ(meta->id, "iris");
  EXPECT_EQ(meta->version, "1.8.0+mc1.21");
  EXPECT_EQ(meta->depends.at("sodium"), ">=0.6.0");
  EXPECT_EQ(meta->depends.at("minecraft"), nlohmann::json::parse(R"(["1.21","1.21.1"])"));
  EXPECT_EQ(meta->depends.at("java"), nlohmann::json::parse(R"({"odd":true})"));
  EXPECT_EQ(meta->depends.at("fabric"), "1");  // the later of a repeated key inside the map
  EXPECT_EQ(meta->breaks.size(), 1U);

  // The leading tab and the line ending after the brace must be accepted, and `version` may come
  // before `id`. Both maps are missing and read as empty.
  auto bare = parse_fabric_meta("\t{\"version\": \"0.6.0\", \"id\": \"sodium\"}\r\n");
  ASSERT_TRUE(bare) << bare.error().text();
  EXPECT_EQ(*bare, (FabricMeta{"sodium", "0.6.0", {}, {}}));

  auto array = parse_fabric_meta(R"(["sodium","0.6.0",{},{"iris":"<1.8"}])");
  ASSERT_TRUE(array) << array.error().text();
  EXPECT_EQ(array->breaks.at("iris"), "<1.8");
  // The array may end after `version`, with the same result as an object without the two maps.
  EXPECT_EQ(parse_fabric_meta(R"(["sodium","0.6.0"])").value(), *bare);
}

TEST(FabricMetaRecord, ReadFailures) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Repeating `id` fails even with equal values, although a repeated key inside `depends` is
  // settled in favour of the later one. A fifth array element gives "trailing characters" here,
  // where the loader reader, working on a parsed array, reports the length.
  const Case cases[] = {
      {R"({"version":"1"})", "missing field `id`"},
      {R"({"depends":{}})", "missing field `id`"},
      {R"({"id":"iris"})", "missing field `version`"},
      {R"({"id":"iris","id":"iris","version":"1"})", "duplicate field `id`"},
      {R"({"id":"iris","version":"1","depends":["sodium"]})", "invalid type: sequence, expected a map"},
      {R"({"id":"iris","version":"1","breaks":null})", "invalid type: null, expected a map"},
      {R"({"id":"iris","version":1})", "invalid type: integer `1`, expected a string"},
      {R"(["iris"])", "invalid length 1, expected struct FabricMeta with 4 elements"},
      {R"(["iris","1",{},{},{}])", "trailing characters"},
      {R"({"id":"iris","version":"1"} x)", "trailing characters"},
      {R"("iris")", "invalid type: string \"iris\", expected struct FabricMeta"},
  };
  for (const Case& c : cases) {
    const std::string message = error_text(parse_fabric_meta(c.text));
    EXPECT_EQ(without_place(message), c.message) << c.text;
    EXPECT_TRUE(has_place(message)) << message;
  }
}

}  // namespace
}  // namespace zenvar
