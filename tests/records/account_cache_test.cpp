/*
 * Checks the JSON records behind accounts and their cached skins. parse_saved_accounts takes just
 * the id and kind of each account from a settings text, while the skin functions write and read
 * one cache entry and derive the file name it is stored under. Most tests are tables of an input
 * with its expected value or exact error text, so a changed wording fails them. Both readers
 * accept a record as an object with named fields or as an array with the fields in order, and they
 * are strict about types, missing fields and text after the end.
 */
#include "records/account_cache.h"

#include <gtest/gtest.h>

#include "support/read_errors.h"

#include <string>

#include "records/state.h"

namespace zenvar {
namespace {

using testing::error_of;

constexpr const char* kMicrosoftId = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kLocalId = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

TEST(SavedAccounts, ReadsTheAccountsOfAWrittenSettingsFile) {
  State state;
  // Name and game UUID are filled in to show that they are dropped: the expected result below
  // holds nothing but the ids and kinds.
  state.accounts = {{*Uuid::parse(kMicrosoftId), "Steve", "069a79f444e94726a5befca90e38aaf5", AccountKind::Microsoft},
                    {*Uuid::parse(kLocalId), "Alex", "", AccountKind::Local}};
  Profile profile;
  // The profile reuses an account's id, so a reader that took ids from outside the accounts list
  // would give a different result.
  profile.id = *Uuid::parse(kLocalId);
  profile.name = "P";
  profile.version = "1.21.4";
  state.profiles = {profile};
  state.selected_account = state.accounts[0].id;

  // The text comes from the real writer, which ties the two together: a field renamed in
  // serialize_state alone would fail here.
  auto saved = parse_saved_accounts(serialize_state(state));
  ASSERT_TRUE(saved) << saved.error().text();
  EXPECT_EQ(*saved, (SavedAccounts{{{*Uuid::parse(kMicrosoftId), "Microsoft"}, {*Uuid::parse(kLocalId), "Local"}}}));
}

TEST(SavedAccounts, AcceptedForms) {
  struct Case {
    const char* text;
    SavedAccounts expected;
  };
  // A missing list means no accounts. Ids are read with or without hyphens, in upper case, in
  // braces or as a URN, and give the same Uuid. The kind stays the text that was written, so
  // "microsoft" keeps its small letter and "Mojang" is accepted. In the last case the outer array
  // is the record, the next one the accounts list and the innermost one an account as id and kind.
  const Case cases[] = {
      {R"({"profiles":[],"memory_mb":4096})", {}},
      {R"({"accounts":[]})", {}},
      {R"({"accounts":[{"id":"0F8FAD5BD9CB469FA16570867728950E","kind":"microsoft","name":{"any":1}}]})",
       {{{*Uuid::parse(kMicrosoftId), "microsoft"}}}},
      {R"({"accounts":[{"kind":"Mojang","id":"urn:uuid:0f8fad5b-d9cb-469f-a165-70867728950e"}]})",
       {{{*Uuid::parse(kMicrosoftId), "Mojang"}}}},
      {R"([])", {}},
      {R"([[["{0f8fad5b-d9cb-469f-a165-70867728950e}","Local"]]])", {{{*Uuid::parse(kMicrosoftId), "Local"}}}},
  };
  for (const Case& c : cases) {
    auto saved = parse_saved_accounts(c.text);
    ASSERT_TRUE(saved) << c.text << " -> " << saved.error().text();
    EXPECT_EQ(*saved, c.expected) << c.text;
  }
}

TEST(SavedAccounts, OneBadAccountFailsTheWholeFile) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Nothing is salvaged: the first case has a good account before the bad one and still fails. An
  // absent list is fine, but null is not. Positions count as well: an account array with one
  // element is too short, while "[[],[]]" has a second element where the record has only the list,
  // and is reported as trailing characters.
  const Case cases[] = {
      {R"({"accounts":[{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","kind":"Microsoft"},)"
       R"({"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7"}]})",
       "missing field `kind`"},
      {R"({"accounts":[{"kind":"Local"}]})", "missing field `id`"},
      {R"({"accounts":[{"id":"7c9e6679","kind":"Local"}]})",
       "invalid value: string \"7c9e6679\", expected a formatted UUID string"},
      {R"({"accounts":[{"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","kind":null}]})",
       "invalid type: null, expected a string"},
      {R"({"accounts":[{"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","kind":"Local","kind":"Local"}]})",
       "duplicate field `kind`"},
      {R"({"accounts":[["7c9e6679-7425-40de-944b-e07fc1f90ae7"]]})",
       "invalid length 1, expected struct AccountRef with 2 elements"},
      {R"({"accounts":null})", "invalid type: null, expected a sequence"},
      {R"([[],[]])", "trailing characters"},
      {R"({"accounts":[]} ,)", "trailing characters"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(parse_saved_accounts(c.text)), c.error) << c.text;
  }
}

TEST(CachedSkin, CompactFormAndRoundTrip) {
  const CachedSkin none{1735689600, std::nullopt};
  EXPECT_EQ(serialize_cached_skin(none), R"({"fetched":1735689600,"skin":null})");
  // The largest 64-bit unsigned value, which would change if the number passed through a signed
  // integer or a double.
  const CachedSkin found{18446744073709551615ULL, Skin{"data:image/png;base64,iVBORw0KGgo=", true}};
  EXPECT_EQ(serialize_cached_skin(found),
            R"({"fetched":18446744073709551615,"skin":{"data_url":"data:image/png;base64,iVBORw0KGgo=","slim":true}})");
  for (const CachedSkin& entry : {none, found}) {
    auto read_back = parse_cached_skin(serialize_cached_skin(entry));
    ASSERT_TRUE(read_back) << read_back.error().text();
    EXPECT_EQ(*read_back, entry);
  }
  EXPECT_EQ(serialize_skin(std::nullopt), "null");
  EXPECT_EQ(serialize_skin(Skin{"data:image/png;base64,AA==", false}),
            R"({"data_url":"data:image/png;base64,AA==","slim":false})");
}

TEST(CachedSkin, Reading) {
  struct Case {
    const char* text;
    const char* error;  // "<read>" when it reads
  };
  // Unknown fields are skipped at both levels. A missing "skin" is allowed in the object form, but
  // the array form needs both elements, so {"fetched":5} reads while [5] does not. A skin that is
  // present must be complete. A negative number is an invalid value for the unsigned field,
  // whereas 1.5 is already the wrong type.
  const Case cases[] = {
      {R"({"fetched":5})", "<read>"},
      {R"({"fetched":5,"skin":{"data_url":"x","slim":false,"model":"classic"},"etag":"y"})", "<read>"},
      {R"([5,["x",true]])", "<read>"},
      {R"([5,null])", "<read>"},
      {R"([5])", "invalid length 1, expected struct CachedSkin with 2 elements"},
      {R"({"fetched":5,"skin":{"data_url":"x"}})", "missing field `slim`"},
      {R"({"fetched":5,"skin":["x"]})", "invalid length 1, expected struct Skin with 2 elements"},
      {R"({"fetched":5,"skin":"x"})", "invalid type: string \"x\", expected struct Skin"},
      {R"({"skin":null})", "missing field `fetched`"},
      {R"({"fetched":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"fetched":1.5})", "invalid type: floating point `1.5`, expected u64"},
      {R"({"fetched":5,"fetched":5})", "duplicate field `fetched`"},
      {R"({"fetched":5,"skin":{"data_url":null,"slim":true}})", "invalid type: null, expected a string"},
      {R"({"fetched":5}x)", "trailing characters"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(parse_cached_skin(c.text)), c.error) << c.text;
  }
  // An absent skin gives the same entry as an explicit null.
  EXPECT_EQ(parse_cached_skin(R"({"fetched":5})").value(), (CachedSkin{5, std::nullopt}));
}

TEST(SkinCacheKey, UuidDigitsThenTheLowerCasedName) {
  struct Case {
    const char* name;
    std::optional<std::string_view> uuid;
    std::optional<std::string> key;
  };
  // The UUID wins when 32 hexadecimal digits remain after removing the hyphens, wherever those
  // stood, and then the name is not checked at all. Braces, 31 digits or a "g" make it fall back
  // to the name. That must be 1 to 16 ASCII letters, digits or underscores: "ABCDEFGHIJ_12345" has
  // 16 and passes, one more digit gives no key. The key becomes part of a path, so "../x" must not
  // yield one. The "name-" prefix keeps the two sorts of key apart.
  const Case cases[] = {
      {"Player_One", "069A79F4-44E9-4726-A5BE-FCA90E38AAF5", "069a79f444e94726a5befca90e38aaf5"},
      {"", "069a79f444e94726a5befca90e38aaf5", "069a79f444e94726a5befca90e38aaf5"},
      {"x y", "-069a79f4-44e9-4726-a5be-fca90e38aaf5--", "069a79f444e94726a5befca90e38aaf5"},
      {"Player_One", std::nullopt, "name-player_one"},
      {"Player_One", "", "name-player_one"},
      {"Player_One", "{069a79f4-44e9-4726-a5be-fca90e38aaf5}", "name-player_one"},
      {"Player_One", "069a79f444e94726a5befca90e38aaf", "name-player_one"},
      {"Player_One", "069a79f444e94726a5befca90e38aagg", "name-player_one"},
      {"a", std::nullopt, "name-a"},
      {"ABCDEFGHIJ_12345", std::nullopt, "name-abcdefghij_12345"},
      {"ABCDEFGHIJ_123456", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"../x", std::nullopt, std::nullopt},
      {"Çağan", std::nullopt, std::nullopt},
      {"with space", "not a uuid", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(skin_cache_key(c.name, c.uuid), c.key) << c.name << " / " << c.uuid.value_or("<none>");
  }
  EXPECT_EQ(skin_cache_path("/data", "name-player_one"), std::filesystem::path("/data/skins/name-player_one.json"));
}

}  // namespace
}  // namespace zenvar
