/*
 * Checks the reading of Modrinth projects, versions, files and dependencies, and the written form
 * of a version. Records are read along two paths, straight from text or from an already parsed
 * value, and the tests hold them to the same results except where the paths must differ. Text
 * errors carry a place, which is checked and stripped before comparing, and the text reader sees
 * repeated keys and key order that a parsed value has lost. kVersionAnswer is the good answer that
 * the version tests copy and then spoil.
 */
#include "records/services/modrinth.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "records/json/document.h"
#include "support/read_errors.h"

namespace zenvar {
namespace {

using testing::error_text;
using testing::has_place;
using testing::without_place;

// A version answer with every field of the record and a few of the service's other keys.
constexpr const char* kVersionAnswer = R"({
  "id": "AABBCCDD", "project_id": "P7dR8mSH", "name": "Fabric API 0.100",
  "version_number": "0.100.0+1.21", "version_type": "release", "date_published": "2024-06-13T12:00:00Z",
  "game_versions": ["1.21"], "loaders": ["fabric", "quilt"], "downloads": 120, "featured": false,
  "files": [{"filename": "fabric-api.jar", "url": "https://cdn.modrinth.com/data/a.jar", "size": 2048,
             "primary": true, "file_type": null,
             "hashes": {"sha1": "aa", "sha512": "bb", "sha256": "cc"}}],
  "dependencies": [{"version_id": null, "project_id": "dep1", "dependency_type": "required"}],
  "changelog": "Düzeltmeler", "status": {"nested": [1, {"deep": null}]}
})";

// Reads T from the text, and from the same text parsed first.
template <class T>
std::pair<Result<T>, Result<T>> read_both(const std::string& text) {
  // parse() throws on malformed text, so the text passed here has to be valid JSON; characters
  // after the end of a document are tested through the parse functions instead. It also keeps the
  // later of two equal keys, so the second result can succeed where the first reports a duplicate.
  return {json::read_text<T>(text), json::read_value<T>(nlohmann::json::parse(text))};
}

TEST(ModrinthProject, ReadsTheFourFieldsAndSkipsEverythingElse) {
  // `team`, `versions` and `downloads` hold a nested object, a null and a fraction, all skipped
  // because the record has no such fields. `client_side` takes whatever string comes, so a new
  // value from the service does not fail the read.
  auto project = parse_project(
      R"({"slug":"sodium","id":"AANobbMI","team":{"members":[1,2]},"title":"Sodium","project_type":"mod",
          "client_side":"a side the launcher has never heard of","versions":null,"downloads":1.5e9})");
  ASSERT_TRUE(project) << project.error().text();
  EXPECT_EQ(*project, (Project{"AANobbMI", "Sodium", "mod", "a side the launcher has never heard of"}));

  // Whitespace, a line break and a tab after the closing bracket are allowed. The elements fill
  // id, title, project_type and client_side in that order.
  auto from_array = parse_project("[\"a\", \"b\", \"c\", \"d\"] \n\t ");
  ASSERT_TRUE(from_array) << from_array.error().text();
  EXPECT_EQ(*from_array, (Project{"a", "b", "c", "d"}));
}

TEST(ModrinthProject, ReadFailures) {
  struct Case {
    const char* text;
    const char* message;
  };
  // With `id`, `title` and `client_side` all missing, the first in declaration order is named. In
  // the array form too few elements give a length error, but a fifth one is met as unread text and
  // gives "trailing characters".
  const Case cases[] = {
      {R"({"id":"a","title":"b","project_type":"c","client_side":null})", "invalid type: null, expected a string"},
      {R"({"id":"a","id":"a","title":"b","project_type":"c","client_side":"d"})", "duplicate field `id`"},
      {R"({"project_type":"c"})", "missing field `id`"},
      {R"({"id":"a","project_type":"c","client_side":"d"})", "missing field `title`"},
      {R"(["a","b","c"])", "invalid length 3, expected struct Project with 4 elements"},
      {R"(["a","b","c","d","e"])", "trailing characters"},
      {R"({"id":"a","title":"b","project_type":"c","client_side":"d"} {})", "trailing characters"},
      {R"(true)", "invalid type: boolean `true`, expected struct Project"},
  };
  for (const Case& c : cases) {
    auto project = parse_project(c.text);
    ASSERT_FALSE(project) << c.text;
    EXPECT_EQ(without_place(project.error().text()), c.message) << c.text;
    EXPECT_TRUE(has_place(project.error().text())) << project.error().text();
  }
}

TEST(ModrinthVersion, ReadsAnAnswerFromAParsedValue) {
  auto version = read_modrinth_version(nlohmann::json::parse(kVersionAnswer));
  ASSERT_TRUE(version) << version.error().text();
  EXPECT_EQ(version->id, "AABBCCDD");
  EXPECT_EQ(version->project_id, "P7dR8mSH");
  EXPECT_EQ(version->version_number, "0.100.0+1.21");
  EXPECT_EQ(version->version_type, "release");
  EXPECT_EQ(version->date_published, "2024-06-13T12:00:00Z");
  EXPECT_EQ(version->game_versions, std::vector<std::string>{"1.21"});
  EXPECT_EQ(version->loaders, (std::vector<std::string>{"fabric", "quilt"}));
  ASSERT_EQ(version->files.size(), 1U);
  // `sha256` has no place in the record, so two of the three hashes remain; the null `file_type`
  // is skipped as well.
  EXPECT_EQ(version->files[0], (ModrinthFile{"fabric-api.jar", "https://cdn.modrinth.com/data/a.jar", 2048, true,
                                             Hashes{"aa", "bb"}}));
  ASSERT_EQ(version->dependencies.size(), 1U);
  // `version_id` is null in the answer and `file_name` is absent, and both come out as no value.
  EXPECT_EQ(version->dependencies[0], (ModrinthDependency{"dep1", std::nullopt, std::nullopt, "required"}));
  EXPECT_EQ(version->changelog, "Düzeltmeler");
}

TEST(ModrinthVersion, ChangelogAndListFields) {
  // A missing changelog and an empty one both read as an empty string, so the record cannot tell
  // them apart. Null is a third case and fails below.
  nlohmann::json answer = nlohmann::json::parse(kVersionAnswer);
  answer.erase("changelog");
  EXPECT_EQ(read_modrinth_version(answer).value().changelog, "");
  answer["changelog"] = "";
  EXPECT_EQ(read_modrinth_version(answer).value().changelog, "");

  // An empty list is valid for these keys, while null in place of a list is an error in the cases
  // below.
  answer["game_versions"] = nlohmann::json::array();
  answer["files"] = nlohmann::json::array();
  answer["dependencies"] = nlohmann::json::array();
  auto empty_lists = read_modrinth_version(answer);
  ASSERT_TRUE(empty_lists) << empty_lists.error().text();
  EXPECT_TRUE(empty_lists->game_versions.empty());
  EXPECT_TRUE(empty_lists->files.empty());

  struct Case {
    const char* key;
    nlohmann::json value;
    const char* message;
  };
  // A wrong element is reported by itself: the 1 inside `loaders` gives the message for an integer
  // in place of a string, without key or index.
  const Case cases[] = {
      {"changelog", nullptr, "invalid type: null, expected a string"},
      {"game_versions", nullptr, "invalid type: null, expected a sequence"},
      {"files", nullptr, "invalid type: null, expected a sequence"},
      {"loaders", nlohmann::json::array({"fabric", 1}), "invalid type: integer `1`, expected a string"},
      {"version_type", nlohmann::json::object(), "invalid type: map, expected a string"},
  };
  for (const Case& c : cases) {
    nlohmann::json bad = nlohmann::json::parse(kVersionAnswer);
    bad[c.key] = c.value;
    auto version = read_modrinth_version(bad);
    ASSERT_FALSE(version) << c.key;
    EXPECT_EQ(version.error().text(), c.message) << c.key;
    // One such version fails the whole list.
    auto list = read_modrinth_versions(nlohmann::json::array({nlohmann::json::parse(kVersionAnswer), bad}));
    ASSERT_FALSE(list) << c.key;
    EXPECT_EQ(list.error().text(), c.message) << c.key;
  }
}

TEST(ModrinthVersion, ArrayFormAndListShape) {
  // Nine elements run from id to dependencies. The tenth, changelog, may be missing, as it may be
  // in an object.
  const nlohmann::json nine = nlohmann::json::parse(R"(["v","p","1","beta","2024",[],["fabric"],[],[]])");
  auto version = read_modrinth_version(nine);
  ASSERT_TRUE(version) << version.error().text();
  EXPECT_EQ(version->version_type, "beta");
  EXPECT_EQ(version->changelog, "");

  nlohmann::json ten = nine;
  ten.push_back("notes");
  EXPECT_EQ(read_modrinth_version(ten).value().changelog, "notes");

  struct Case {
    nlohmann::json value;
    const char* message;
  };
  // Null in the tenth place is not the same as no tenth place: the first fails, the second reads
  // as an empty changelog.
  nlohmann::json ten_with_null = nine;
  ten_with_null.push_back(nullptr);
  nlohmann::json eight = nine;
  eight.erase(8);
  nlohmann::json eleven = ten;
  eleven.push_back("x");
  const Case cases[] = {
      {ten_with_null, "invalid type: null, expected a string"},
      {eight, "invalid length 8, expected struct Version with 10 elements"},
      {eleven, "invalid length 11, expected fewer elements in array"},
      {"AABBCCDD", "invalid type: string \"AABBCCDD\", expected struct Version"},
  };
  for (const Case& c : cases) {
    auto failed = read_modrinth_version(c.value);
    ASSERT_FALSE(failed) << c.value;
    EXPECT_EQ(failed.error().text(), c.message) << c.value;
  }

  EXPECT_TRUE(read_modrinth_versions(nlohmann::json::array()).value().empty());
  EXPECT_EQ(error_text(read_modrinth_versions(nlohmann::json::parse(kVersionAnswer))),
            "invalid type: map, expected a sequence");
}

TEST(ModrinthVersion, ParsedValueKeepsTheLaterDuplicateAndReportsInKeyOrder) {
  // The parsed value holds one "id", the later one, and hands its keys out sorted: "id" is met
  // before "version_number" though the text names them the other way round.
  const std::string text = R"({"version_number":1,"id":"first","id":2,"project_id":"p","version_type":"r",
      "date_published":"d","game_versions":[],"loaders":[],"files":[],"dependencies":[]})";
  EXPECT_EQ(error_text(read_modrinth_version(nlohmann::json::parse(text))),
            "invalid type: integer `2`, expected a string");
  // The text reader goes through the keys as written, so it meets `version_number` with its 1
  // first and stops there.
  EXPECT_EQ(without_place(error_text(parse_version_brief(text))), "invalid type: integer `1`, expected a string");

  const std::string duplicate = R"({"id":"first","id":"second","project_id":"p","version_number":"1",
      "version_type":"r","date_published":"d","game_versions":[],"loaders":[],"files":[],"dependencies":[]})";
  EXPECT_EQ(read_modrinth_version(nlohmann::json::parse(duplicate)).value().id, "second");
  EXPECT_EQ(without_place(error_text(parse_version_brief(duplicate))), "duplicate field `id`");
}

TEST(ModrinthVersionBrief, ReadsFromTextAndSkipsTheChangelog) {
  nlohmann::json answer = nlohmann::json::parse(kVersionAnswer);
  // The full reader refuses a null changelog. The brief reader does not have that field and skips
  // its value, so the same answer is read.
  answer["changelog"] = nullptr;
  auto brief = parse_version_brief(answer.dump());
  ASSERT_TRUE(brief) << brief.error().text();
  EXPECT_EQ(brief->id, "AABBCCDD");
  EXPECT_EQ(brief->files.at(0).hashes, (Hashes{"aa", "bb"}));

  // The second element is the array form of a brief version, which has nine places because
  // changelog is not among them.
  auto list = parse_version_briefs(" [" + answer.dump() + R"(, ["v","p","1","release","d",[],[],[],[]]] )");
  ASSERT_TRUE(list) << list.error().text();
  ASSERT_EQ(list->size(), 2U);
  EXPECT_EQ((*list)[1].id, "v");
  EXPECT_TRUE(parse_version_briefs("[]").value().empty());

  struct Case {
    bool list;
    std::string text;
    const char* message;
  };
  // The array with "changelog" as its tenth element fails, since nine is the full length here,
  // although an object may carry that key. In the second case a good version comes before the bad
  // one and does not save the list.
  const Case cases[] = {
      {true, answer.dump(), "invalid type: map, expected a sequence"},
      {true, "[" + answer.dump() + R"(, {"id":"v"}])", "missing field `project_id`"},
      {true, "[] []", "trailing characters"},
      {false, R"(["v","p","1","release","d",[],[],[],[],"changelog"])", "trailing characters"},
      {false, R"(["v","p","1","release","d",[],[],[]])", "invalid length 8, expected struct Version with 9 elements"},
  };
  for (const Case& c : cases) {
    const std::string message =
        c.list ? error_text(parse_version_briefs(c.text)) : error_text(parse_version_brief(c.text));
    EXPECT_EQ(without_place(message), c.message) << c.text;
    EXPECT_TRUE(has_place(message)) << message;
  }
}

TEST(ModrinthFile, ReadsInBothForms) {
  // Matches a file without `primary` and with an empty `hashes` object: false and two unset hashes
  // are the defaults.
  const ModrinthFile plain{"a.jar", "https://cdn.modrinth.com/a.jar", 5, false, Hashes{}};
  struct Case {
    std::string text;
    ModrinthFile expected;
  };
  // `Filename` differs in case and counts as an unknown key, so it neither sets the name nor
  // clashes with `filename`. Hashes may be an array too, sha1 then sha512, so [null,"z"] sets the
  // second alone. The size 18446744073709551615 is the largest u64.
  const Case cases[] = {
      {R"({"filename":"a.jar","url":"https://cdn.modrinth.com/a.jar","size":5,"hashes":{}})", plain},
      {R"({"Filename":"x","filename":"a.jar","url":"https://cdn.modrinth.com/a.jar","size":5,"hashes":{},
           "extra":[1,[2],{"k":null}]})",
       plain},
      {R"(["a.jar","https://cdn.modrinth.com/a.jar",5,true,{"sha1":null,"sha512":null}])",
       ModrinthFile{"a.jar", "https://cdn.modrinth.com/a.jar", 5, true, Hashes{}}},
      {R"({"filename":"b","url":"u","size":18446744073709551615,"hashes":{"sha1":"x","sha256":"y","sha512":"z"}})",
       ModrinthFile{"b", "u", 18446744073709551615ULL, false, Hashes{"x", "z"}}},
      {R"({"filename":"b","url":"u","size":1,"hashes":[null,"z"]})", ModrinthFile{"b", "u", 1, false, Hashes{{}, "z"}}},
  };
  for (const Case& c : cases) {
    auto [from_text, from_value] = read_both<ModrinthFile>(c.text);
    ASSERT_TRUE(from_text) << c.text << " -> " << from_text.error().text();
    ASSERT_TRUE(from_value) << c.text << " -> " << from_value.error().text();
    EXPECT_EQ(*from_text, c.expected) << c.text;
    EXPECT_EQ(*from_value, c.expected) << c.text;
  }
}

TEST(ModrinthFile, FailuresInBothForms) {
  struct Case {
    const char* text;
    const char* message;        // both forms; read from text, the place follows it
    const char* value_message;  // the value form's, where it differs
  };
  // The arrays of three and of four elements both report length 4. A missing `primary` takes its
  // default, so the failure comes at `hashes`, the fifth element, with four places behind it. With
  // two elements reading stops at `size`, which has no default, and reports 2.
  const Case cases[] = {
      {R"({"filename":"a","url":"u","size":5,"primary":null,"hashes":{}})", "invalid type: null, expected a boolean",
       nullptr},
      {R"({"filename":"a","url":"u","size":-1,"hashes":{}})", "invalid value: integer `-1`, expected u64", nullptr},
      {R"({"size":5,"hashes":{}})", "missing field `filename`", nullptr},
      {R"({"filename":"a","url":"u","size":5})", "missing field `hashes`", nullptr},
      {R"(["a","u",5])", "invalid length 4, expected struct File with 5 elements", nullptr},
      {R"(["a","u",5,false])", "invalid length 4, expected struct File with 5 elements", nullptr},
      {R"(["a","u"])", "invalid length 2, expected struct File with 5 elements", nullptr},
      {R"(["a","u",5,false,{},1])", "trailing characters", "invalid length 6, expected fewer elements in array"},
      {R"({"filename":"a","url":"u","size":5,"hashes":[]})", "invalid length 0, expected struct Hashes with 2 elements",
       nullptr},
      {R"({"filename":"a","url":"u","size":5,"hashes":[null]})",
       "invalid length 1, expected struct Hashes with 2 elements", nullptr},
      {R"({"filename":"a","url":"u","size":5,"hashes":{"sha1":12}})", "invalid type: integer `12`, expected a string",
       nullptr},
      {R"({"filename":"a","url":"u","size":5,"hashes":"sha1"})",
       "invalid type: string \"sha1\", expected struct Hashes", nullptr},
      {R"("a.jar")", "invalid type: string \"a.jar\", expected struct File", nullptr},
  };
  for (const Case& c : cases) {
    auto [from_text, from_value] = read_both<ModrinthFile>(c.text);
    EXPECT_EQ(without_place(error_text(from_text)), c.message) << c.text;
    EXPECT_TRUE(has_place(error_text(from_text))) << error_text(from_text);
    // A sixth array element is the one case where the wording differs: the text form finds
    // characters left over, while the parsed array is refused for its length of 6.
    EXPECT_EQ(error_text(from_value), c.value_message ? c.value_message : c.message) << c.text;
  }

  // A key named twice fails in a text; the parsed value kept only the later one.
  auto [twice_text, twice_value] =
      read_both<ModrinthFile>(R"({"filename":"a","url":"u","url":"v","size":5,"hashes":{}})");
  EXPECT_EQ(without_place(error_text(twice_text)), "duplicate field `url`");
  ASSERT_TRUE(twice_value) << twice_value.error().text();
  EXPECT_EQ(twice_value->url, "v");

  // A number with a fraction is a floating-point number, never an integer.
  auto [fraction_text, fraction_value] =
      read_both<ModrinthFile>(R"({"filename":"a","url":"u","size":5.0,"hashes":{}})");
  // 5.0 equals 5, yet neither form takes it as a u64. Both messages are checked at their start and
  // end, leaving the printed number open.
  for (const std::string& message : {without_place(error_text(fraction_text)), error_text(fraction_value)}) {
    EXPECT_TRUE(message.starts_with("invalid type: ") && message.ends_with(", expected u64")) << message;
  }
}

TEST(ModrinthDependency, ReadsInBothForms) {
  struct Case {
    const char* text;
    std::optional<ModrinthDependency> expected;  // none: fails with `message`
    const char* message;
  };
  // `dependency_type` is the one required field, and its text is kept with its case: "Required" is
  // not turned into "required". In [null,null,"embedded"] the text lands in the third place,
  // `file_name`, so the type is missing and the array fails at length 3.
  const Case cases[] = {
      {R"({"dependency_type":"required"})", ModrinthDependency{{}, {}, {}, "required"}, nullptr},
      {R"({"dependency_type":"Required","file_name":"x.jar","version_id":null})",
       ModrinthDependency{{}, {}, "x.jar", "Required"}, nullptr},
      {R"([null,null,null,"embedded"])", ModrinthDependency{{}, {}, {}, "embedded"}, nullptr},
      {R"(["p","v",null,"optional"])", ModrinthDependency{"p", "v", {}, "optional"}, nullptr},
      {R"({"project_id":"x"})", std::nullopt, "missing field `dependency_type`"},
      {R"({"project_id":5,"dependency_type":"required"})", std::nullopt,
       "invalid type: integer `5`, expected a string"},
      {R"([null,null,"embedded"])", std::nullopt, "invalid length 3, expected struct Dependency with 4 elements"},
      {R"(null)", std::nullopt, "invalid type: null, expected struct Dependency"},
  };
  for (const Case& c : cases) {
    auto [from_text, from_value] = read_both<ModrinthDependency>(c.text);
    // With an expected record, both forms must read exactly that; without one, both must fail with
    // the same message, apart from the place in the text form.
    if (c.expected) {
      ASSERT_TRUE(from_text) << c.text << " -> " << from_text.error().text();
      ASSERT_TRUE(from_value) << c.text << " -> " << from_value.error().text();
      EXPECT_EQ(*from_text, *c.expected) << c.text;
      EXPECT_EQ(*from_value, *c.expected) << c.text;
    } else {
      ASSERT_FALSE(from_text) << c.text;
      ASSERT_FALSE(from_value) << c.text;
      EXPECT_EQ(without_place(from_text.error().text()), c.message) << c.text;
      EXPECT_EQ(from_value.error().text(), c.message) << c.text;
    }
  }
}

TEST(ModrinthFile, ListFailsOnItsFirstBadElement) {
  // The second file lacks `size`. The good one before it is not returned, and the message from the
  // parsed value does not say which element failed.
  auto [from_text, from_value] = read_both<std::vector<ModrinthFile>>(
      R"([{"filename":"a","url":"u","size":1,"hashes":{}},{"filename":"b","url":"u","hashes":{}}])");
  ASSERT_FALSE(from_text);
  EXPECT_EQ(without_place(from_text.error().text()), "missing field `size`");
  ASSERT_FALSE(from_value);
  EXPECT_EQ(from_value.error().text(), "missing field `size`");
}

TEST(ModrinthVersion, WrittenForm) {
  ModrinthVersion version;
  version.id = "v1";
  version.project_id = "p1";
  version.version_number = "1.0 \"beta\"";
  version.version_type = "beta";
  version.date_published = "2024-01-02";
  version.game_versions = {"1.21"};
  version.loaders = {"fabric"};
  version.files = {ModrinthFile{"a.jar", "https://cdn.modrinth.com/a.jar", 5, true, Hashes{"ab", std::nullopt}}};
  version.dependencies = {ModrinthDependency{{}, {}, {}, "required"}};
  // Two orders meet in this text: the version's own keys follow the declaration, but the keys
  // inside `files` and `dependencies` are sorted, with `hashes` before `primary` and `url` last.
  // Unset fields are written as null.
  EXPECT_EQ(json::dump(write_json(version), json::Form::Compact),
            R"({"id":"v1","project_id":"p1","version_number":"1.0 \"beta\"","version_type":"beta",)"
            R"("date_published":"2024-01-02","game_versions":["1.21"],"loaders":["fabric"],)"
            R"("files":[{"filename":"a.jar","hashes":{"sha1":"ab","sha512":null},"primary":true,"size":5,)"
            R"("url":"https://cdn.modrinth.com/a.jar"}],)"
            R"("dependencies":[{"dependency_type":"required","file_name":null,"project_id":null,"version_id":null}],)"
            R"("changelog":""})");
  // Goes back through a generic value, not text. The nulls written for unset fields must read as
  // unset again, or the records would differ.
  EXPECT_EQ(read_modrinth_version(json::to_generic(write_json(version))).value(), version);
}

}  // namespace
}  // namespace zenvar
