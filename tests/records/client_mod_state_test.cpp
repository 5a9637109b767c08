/*
 * Checks how a ClientModState is written to and read from compact JSON, and how that text is kept
 * as zclient.json in a folder. The first tests send text through parse_client_mod_state and
 * compare either the text written back or the error. The later ones go through read_zclient_state
 * and write_zclient_state in a temporary folder. The two levels answer bad input differently: the
 * parser returns an error, while the file reader gives a default state and leaves the file as it
 * was.
 */
#include "records/client_mod_state.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/files.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

using testing::TempDir;

// Compared byte for byte, so key order and spacing count. An unset profile or loader is written as
// null, but an unset minecraft has no key at all.
constexpr const char* kDefaultText =
    R"({"profile":null,"loader":null,"performance":{},"performance_revision":{},"performance_notice_hidden":false})";

// Gives each of the six written keys a value other than its default, so a field lost in writing or
// reading breaks the round trip.
ClientModState full_state() {
  ClientModState state;
  // Upper case on purpose: the expected text has it in lower case. The result is dereferenced
  // unchecked, so the literal must stay a valid UUID.
  state.profile = *Uuid::parse("0F8FAD5B-D9CB-469F-A165-70867728950E");
  state.loader = "0.16.10";
  state.minecraft = "1.21.4";
  // Listed newest first, while the expected text has 1.20.1 before 1.21.4.
  state.performance = {{"1.21.4", InstallDecision::Installed}, {"1.20.1", InstallDecision::Declined}};
  state.performance_revision = {{"1.21.4", 4294967295U}};
  state.performance_notice_hidden = true;
  return state;
}

TEST(ClientModState, CompactFormAndRoundTrip) {
  EXPECT_EQ(serialize_client_mod_state(ClientModState{}), kDefaultText);
  const std::string text = serialize_client_mod_state(full_state());
  EXPECT_EQ(text,
            R"({"profile":"0f8fad5b-d9cb-469f-a165-70867728950e","loader":"0.16.10","minecraft":"1.21.4",)"
            R"("performance":{"1.20.1":"declined","1.21.4":"installed"},"performance_revision":{"1.21.4":4294967295},)"
            R"("performance_notice_hidden":true})");
  auto read_back = parse_client_mod_state(text);
  ASSERT_TRUE(read_back) << read_back.error().text();
  EXPECT_EQ(*read_back, full_state());
}

// Each text is read and written again, so the second column shows what reading dropped, filled in
// or normalised.
TEST(ClientModState, AcceptedForms) {
  struct Case {
    const char* text;
    const char* written;
  };
  // The fourth case reads {"declined":null} as the plain name, and of the revisions 3 and 4 for
  // the same key keeps 4. In the array form values go by position, so two elements set profile and
  // loader and the rest take their defaults.
  const Case cases[] = {
      {"{}", kDefaultText},
      {R"({"minecraft":"26.3"})",
       R"({"profile":null,"loader":null,"minecraft":"26.3","performance":{},"performance_revision":{},)"
       R"("performance_notice_hidden":false})"},
      {R"({"profile":null,"loader":null,"minecraft":null,"theme":{"x":[1]}})", kDefaultText},
      {R"({"performance":{"26.1":{"declined":null}},"performance_revision":{"26.1":3,"26.1":4}})",
       R"({"profile":null,"loader":null,"performance":{"26.1":"declined"},"performance_revision":{"26.1":4},)"
       R"("performance_notice_hidden":false})"},
      {R"(["0f8fad5bd9cb469fa16570867728950e","0.16.10"])",
       R"({"profile":"0f8fad5b-d9cb-469f-a165-70867728950e","loader":"0.16.10","performance":{},)"
       R"("performance_revision":{},"performance_notice_hidden":false})"},
      {"[]", kDefaultText},
  };
  for (const Case& c : cases) {
    auto state = parse_client_mod_state(c.text);
    ASSERT_TRUE(state) << c.text << " -> " << state.error().text();
    EXPECT_EQ(serialize_client_mod_state(*state), c.written) << c.text;
  }
}

TEST(ClientModState, ReadFailures) {
  struct Case {
    const char* text;
    const char* error;
  };
  // 4294967296 is one more than a u32 holds. The last case has seven elements for six fields, so
  // the extra 0 counts as trailing text.
  const Case cases[] = {
      {R"({"performance":{"1.21.4":"Installed"}})", "unknown variant `Installed`, expected `installed` or `declined`"},
      {R"({"performance_revision":{"1.21.4":4294967296}})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"performance_revision":{"1.21.4":-1}})", "invalid value: integer `-1`, expected u32"},
      {R"({"profile":null,"profile":null})", "duplicate field `profile`"},
      {R"({"profile":"not-a-uuid"})", "invalid value: string \"not-a-uuid\", expected a formatted UUID string"},
      {R"({"loader":5})", "invalid type: integer `5`, expected a string"},
      {R"({"performance_notice_hidden":1})", "invalid type: integer `1`, expected a boolean"},
      {R"([null,null,null,{},{},false,0])", "trailing characters"},
  };
  for (const Case& c : cases) {
    auto state = parse_client_mod_state(c.text);
    ASSERT_FALSE(state) << c.text;
    const std::string error = state.error().text();
    // Cuts off the place, which these cases don't pin. Without such a suffix rfind gives npos and
    // the whole message is compared.
    EXPECT_EQ(error.substr(0, error.rfind(" at line ")), c.error) << c.text;
  }
}

TEST(ZclientStateFile, AnythingThatDoesNotReadGivesTheDefaultAndIsLeftAlone) {
  TempDir dir;
  EXPECT_EQ(read_zclient_state(dir.path()), ClientModState{});
  // Reading a missing file must not create one.
  EXPECT_FALSE(std::filesystem::exists(dir / "zclient.json"));

  // The last four set minecraft to 26.3 next to a fault, so a reader that handed back a
  // half-filled state would differ from the default.
  const char* unreadable[] = {
      "{}",
      "not json",
      "",
      R"({"minecraft":"26.3","performance":{"26.3":"Installed"}})",
      R"({"minecraft":"26.3","performance_revision":{"26.3":4294967296}})",
      R"({"profile":null,"minecraft":"26.3","profile":null})",
      R"({"minecraft":"26.3"} {})",
  };
  for (const char* content : unreadable) {
    testing::write_file(dir / "zclient.json", content);
    EXPECT_EQ(read_zclient_state(dir.path()), ClientModState{}) << content;
    EXPECT_EQ(testing::read_file_text(dir / "zclient.json"), content);
  }

  std::filesystem::create_directory(dir / "folder-as-file");
  // A folder in the file's place exists but can't be read as text, and this too must end in the
  // default.
  std::filesystem::create_directory(dir / "folder-as-file" / "zclient.json");
  EXPECT_EQ(read_zclient_state(dir / "folder-as-file"), ClientModState{});
}

TEST(ZclientStateFile, WriteReplacesTheFileAndReadGivesItBack) {
  TempDir dir;
  // The unknown key is accepted on reading but not kept: the rewritten file below no longer has
  // it.
  testing::write_file(dir / "zclient.json", R"({"minecraft":"26.3","unknown":true})");
  ClientModState state = read_zclient_state(dir.path());
  EXPECT_EQ(state.minecraft, "26.3");
  state.performance_revision["26.3"] = 4294967295U;
  ASSERT_TRUE(write_zclient_state(dir.path(), state));
  EXPECT_EQ(testing::read_file_text(dir / "zclient.json"),
            R"({"profile":null,"loader":null,"minecraft":"26.3","performance":{},)"
            R"("performance_revision":{"26.3":4294967295},"performance_notice_hidden":false})");
  EXPECT_EQ(read_zclient_state(dir.path()), state);

  // Writes over the file made just above, so nothing of the earlier state may remain.
  ASSERT_TRUE(write_zclient_state(dir.path(), full_state()));
  EXPECT_EQ(read_zclient_state(dir.path()), full_state());
}

TEST(ZclientStateFile, WriteFailureIsTheAtomicWritesError) {
  TempDir dir;
  // A plain file used as the parent folder makes the write fail. The direct write_atomic call then
  // supplies the expected message, so the test doesn't depend on the system's wording.
  testing::write_file(dir / "not-a-folder", "x");
  auto written = write_zclient_state(dir / "not-a-folder", ClientModState{});
  ASSERT_FALSE(written);
  auto direct = write_atomic(dir / "not-a-folder" / "zclient.json", kDefaultText);
  ASSERT_FALSE(direct);
  EXPECT_EQ(written.error().text(), direct.error().text());
}

}  // namespace
}  // namespace zenvar
