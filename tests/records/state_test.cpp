/*
 * Pins how the saved State and its Account and Settings parts are read from JSON and written back.
 * Reading gives either a state or an error text, and writing gives the indented form, which must
 * read back to an equal state. The state reader is lenient about keys: missing ones take defaults
 * and unknown ones are skipped. Settings read as a command argument are strict, so a missing or an
 * extra key is an error there.
 */
#include "records/state.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "records/json/args.h"

namespace zenvar {
namespace {

constexpr const char* kAccountId = "6fa459ea-ee8a-3ca4-894e-db77e160355e";

// Folds both outcomes into one string so that a table of texts can be checked with a single
// expression. The marker for success matches none of the expected error prefixes.
std::string error_of(std::string_view text) {
  auto state = parse_state(text);
  return state ? std::string("<read>") : state.error().text();
}

// An array is read by position, so an empty one leaves each field at its default, just like an
// empty object. Whitespace around the value is allowed.
TEST(StateRecord, EmptyObjectAndEmptyArrayAreTheDefaultState) {
  for (const char* text : {"{}", "[]", " {} \n"}) {
    auto state = parse_state(text);
    ASSERT_TRUE(state) << state.error().text();
    EXPECT_EQ(*state, State{}) << text;
    // The comparison with State{} would hold whatever the defaults are, so the two defaults that
    // are not empty are also checked as literals.
    EXPECT_EQ(state->discord_client_id, "1302957718406629341");
    EXPECT_EQ(state->memory_mb, 4096U);
  }
}

TEST(StateRecord, DefaultStatePrettyForm) {
  const std::string text = serialize_state(State{});
  EXPECT_EQ(text,
            "{\n"
            "  \"accounts\": [],\n"
            "  \"profiles\": [],\n"
            "  \"selected_account\": null,\n"
            "  \"selected_profile\": null,\n"
            "  \"microsoft_client_id\": \"\",\n"
            "  \"discord_client_id\": \"1302957718406629341\",\n"
            "  \"java_path\": \"\",\n"
            "  \"memory_mb\": 4096\n"
            "}");
  // The exact size also shows that no newline follows the closing brace.
  EXPECT_EQ(text.size(), 209U);
  // Nine newlines separate ten lines: the opening brace, eight keys and the closing brace.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n') + 1, 10);
}

// An empty string that is present counts as a value: the client id stays empty and does not go
// back to its default.
TEST(StateRecord, PresentKeysKeepTheirValues) {
  auto state = parse_state(R"({"memory_mb":6144,"discord_client_id":"","written_by_a_newer_version":{"x":[1]}})");
  ASSERT_TRUE(state) << state.error().text();
  EXPECT_EQ(state->memory_mb, 6144U);
  EXPECT_EQ(state->discord_client_id, "");
  // The unknown key is skipped on reading and not kept, so it is gone when the state is written
  // again.
  EXPECT_EQ(serialize_state(*state).find("written_by_a_newer_version"), std::string::npos);

  // An explicit null leaves the account unselected, and an id in braces and upper case is accepted
  // and normalised.
  auto selected = parse_state(R"({"selected_account":null,"selected_profile":"{0F8FAD5B-D9CB-469F-A165-70867728950E}"})");
  ASSERT_TRUE(selected) << selected.error().text();
  EXPECT_FALSE(selected->selected_account);
  EXPECT_EQ(selected->selected_profile->to_string(), "0f8fad5b-d9cb-469f-a165-70867728950e");
}

TEST(StateRecord, ReadFailures) {
  struct Case {
    std::string text;
    const char* error_prefix;
  };
  // The object is left open on purpose, so that one case can close it without a kind and another
  // can add a wrong kind first.
  const std::string account = std::string(R"({"id":")") + kAccountId + R"(","name":"Steve","uuid":"x")";
  // 4294967296 is 2^32, one more than a u32 holds, and 4096.0 is refused although it is a whole
  // number. An unknown key is an error inside an appearance, unlike at the top level. The array
  // form has eight places, so a ninth element counts as trailing characters, while an account
  // array of three is too short for its four fields.
  const Case cases[] = {
      {R"({"java_path":null})", "invalid type: null, expected a string"},
      {R"({"memory_mb":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"memory_mb":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"memory_mb":4096.0})", "invalid type: floating point `4096.0`, expected u32"},
      {R"({"memory_mb":"4096"})", "invalid type: string \"4096\", expected u32"},
      {R"({"accounts":[)" + account + "}]}", "missing field `kind`"},
      {R"({"accounts":[)" + account + R"(,"kind":"microsoft"}]})", "unknown variant `microsoft`, expected `Local` or `Microsoft`"},
      {R"({"accounts":[],"accounts":[]})", "duplicate field `accounts`"},
      {R"({"accounts":null})", "invalid type: null, expected a sequence"},
      {R"({"accounts":[["6fa459ea-ee8a-3ca4-894e-db77e160355e","Steve","x"]]})",
       "invalid length 3, expected struct Account with 4 elements"},
      {R"({"profiles":[{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"A","version":"1","appearance":{"x":1}}]})",
       "unknown field `x`"},
      {R"([[],[],null,null,"","","",4096,9])", "trailing characters"},
      {R"("settings")", "invalid type: string \"settings\", expected struct State"},
  };
  for (const Case& c : cases) {
    // Only the start of the message is compared, so the text after it is free to change.
    EXPECT_TRUE(error_of(c.text).starts_with(c.error_prefix)) << c.text << "\n-> " << error_of(c.text);
  }
  // The largest u32, 2^32 - 1, is the last value that is still accepted.
  EXPECT_EQ(error_of(R"({"memory_mb":4294967295})"), "<read>");
}

TEST(StateRecord, AccountIdsInAnyFormAreWrittenInTheCanonicalForm) {
  // The same id in upper case, in braces, as a URN and without hyphens.
  for (const char* id : {"6FA459EA-EE8A-3CA4-894E-DB77E160355E", "{6fa459ea-ee8a-3ca4-894e-db77e160355e}",
                         "urn:uuid:6fa459ea-ee8a-3ca4-894e-db77e160355e", "6fa459eaee8a3ca4894edb77e160355e"}) {
    auto state = parse_state(std::string(R"({"accounts":[{"id":")") + id +
                             R"(","name":"Steve","uuid":"6fa459eaee8a3ca4894edb77e160355e","kind":"Local"}]})");
    ASSERT_TRUE(state) << id << ": " << state.error().text();
    // Only the id is normalised. The uuid field is plain text and keeps its form without hyphens.
    EXPECT_EQ(serialize_account(state->accounts.at(0)),
              std::string(R"({"id":")") + kAccountId +
                  R"(","name":"Steve","uuid":"6fa459eaee8a3ca4894edb77e160355e","kind":"Local"})");
  }
}

TEST(StateRecord, PrettyFormNestsAccountsAndProfilesAndReadsBack) {
  State state;
  state.accounts.push_back(Account{*Uuid::parse(kAccountId), "Steve", "6fa459eaee8a3ca4894edb77e160355e",
                                   AccountKind::Microsoft});
  Profile profile;
  profile.id = *Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e");
  profile.name = "A";
  profile.version = "1.21.4";
  state.profiles.push_back(profile);
  state.selected_account = state.accounts[0].id;
  state.java_path = "/usr/lib/jvm/bin/java";
  const std::string text = serialize_state(state);
  // Each level adds two spaces: list elements stand at four and their keys at six. The keys of the
  // appearance below stand at eight.
  EXPECT_NE(text.find("  \"accounts\": [\n    {\n      \"id\": \"" + std::string(kAccountId) + "\",\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  \"profiles\": [\n    {\n      \"appearance\": {\n        \"description\": \"\",\n"),
            std::string::npos)
      << text;
  // Comparing the state that was read back covers the fields that the two fragment checks above
  // leave out.
  auto read_back = parse_state(text);
  ASSERT_TRUE(read_back) << read_back.error().text();
  EXPECT_EQ(*read_back, state);
}

TEST(StateRecord, AccountAsJsonValueHasSortedKeys) {
  const Account account{*Uuid::parse(kAccountId), "Steve", "abc", AccountKind::Microsoft};
  // A JSON value keeps its object keys sorted, so the kind comes before the name here, while the
  // account text written directly ends with the kind.
  EXPECT_EQ(account_to_value(account).dump(),
            std::string(R"({"id":")") + kAccountId + R"(","kind":"Microsoft","name":"Steve","uuid":"abc"})");
  EXPECT_EQ(account_kind_value(AccountKind::Local), "Local");
  EXPECT_EQ(serialize_settings(Settings{"", "123", "", 2048}),
            R"({"microsoft_client_id":"","discord_client_id":"123","java_path":"","memory_mb":2048})");
}

TEST(SettingsArgument, ReadsOnlyTheFourKeys) {
  // The array gives the four values by position in the order of the keys. The other entries each
  // break one rule: an extra key, a missing key, a wrong type, too few elements.
  const auto args = nlohmann::json::parse(R"({
    "good": {"microsoft_client_id":"","discord_client_id":"","java_path":"","memory_mb":4096},
    "array": ["a","b","c",2048],
    "fifth": {"microsoft_client_id":"","discord_client_id":"","java_path":"","memory_mb":4096,"theme":"x"},
    "no_java": {"microsoft_client_id":"","discord_client_id":"","memory_mb":4096},
    "text_memory": {"microsoft_client_id":"","discord_client_id":"","java_path":"","memory_mb":"4096"},
    "short": ["a","b","c"]})");
  // The key serves both to find the value and to name the argument in the error text.
  auto read = [&](const char* key) { return json::read_argument<Settings>(args, "save_settings", key); };
  EXPECT_EQ(read("good").value(), (Settings{"", "", "", 4096}));
  EXPECT_EQ(read("array").value(), (Settings{"a", "b", "c", 2048}));
  EXPECT_EQ(read("fifth").error().text(),
            "invalid args `fifth` for command `save_settings`: unknown field `theme`, expected one of "
            "`microsoft_client_id`, `discord_client_id`, `java_path`, `memory_mb`");
  EXPECT_EQ(read("no_java").error().text(),
            "invalid args `no_java` for command `save_settings`: missing field `java_path`");
  EXPECT_EQ(read("text_memory").error().text(),
            "invalid args `text_memory` for command `save_settings`: invalid type: string \"4096\", expected u32");
  EXPECT_EQ(read("short").error().text(),
            "invalid args `short` for command `save_settings`: invalid length 3, expected struct Settings with 4 "
            "elements");
}

}  // namespace
}  // namespace zenvar
