/*
 * Checks how a command's JSON arguments become typed values, and the exact error text when they do
 * not. Most tests go through `read`, which builds a call around one argument named `value` and
 * reduces the outcome to "ok" or the error, so that tables of input and expected text can cover
 * each type. The tests move from plain values and lists to UUIDs and records, then to arguments
 * that fail as a whole. The last one looks up managed state, which is found by its type.
 */
#include "commands/command_call.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/uuid.h"
#include "records/preferences.h"
#include "records/profile.h"
#include "records/services/search_args.h"
#include "records/snapshot.h"
#include "records/state.h"

namespace zenvar {
namespace {

const ManagedStates kNoStates;

// The argument `value` of the command `test_command` read as a T: "ok" or the error's text.
template <class T>
std::string read(const std::string& arguments, std::optional<T>* out = nullptr) {
  CommandCall call("test_command", JsonArguments{arguments}, kNoStates, nullptr);
  Result<T> value = call.template argument<T>("value");
  if (!value) return value.error().text();
  // Reached on success alone: after an error `out` keeps what it held, so a caller's empty
  // optional stays empty.
  if (out != nullptr) *out = std::move(*value);
  return "ok";
}

// Every argument error opens with the argument and the command; the tables spell out just the
// reason after it.
std::string invalid(const std::string& reason) { return "invalid args `value` for command `test_command`: " + reason; }

struct Case {
  std::string arguments;
  std::string expected;  // "ok" or the whole error text
};

// Uses EXPECT, so one wrong case does not hide those after it, and prints the arguments to
// identify it.
template <class T>
void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(read<T>(c.arguments), c.expected) << c.arguments;
}

TEST(ArgumentReaders, BooleansAndIntegersAtAndPastTheirRanges) {
  // A null and a missing key are different errors for a required value. Nothing is converted:
  // neither the text "true" nor the number 1 passes as a boolean.
  expect_cases<bool>({
      {R"({"value":true})", "ok"},
      {R"({"value":null})", invalid("invalid type: null, expected a boolean")},
      {R"({"value":"true"})", invalid(R"(invalid type: string "true", expected a boolean)")},
      {R"({"value":1})", invalid("invalid type: integer `1`, expected a boolean")},
      {R"({})", invalid("command test_command missing required key value")},
  });
  // An optional accepts both null and a missing key, but a value of the wrong type is still
  // refused, not treated as absent.
  expect_cases<std::optional<bool>>({
      {R"({"value":null})", "ok"},
      {R"({})", "ok"},
      {R"({"value":0})", invalid("invalid type: integer `0`, expected a boolean")},
  });
  // An integer outside the range is an invalid value, while a fraction or a text is an invalid
  // type. So 255 passes, 256 fails by its value and 1.5 by its type.
  expect_cases<std::uint8_t>({
      {R"({"value":0})", "ok"},
      {R"({"value":255})", "ok"},
      {R"({"value":256})", invalid("invalid value: integer `256`, expected u8")},
      {R"({"value":-1})", invalid("invalid value: integer `-1`, expected u8")},
      {R"({"value":1.5})", invalid("invalid type: floating point `1.5`, expected u8")},
      {R"({"value":"5"})", invalid(R"(invalid type: string "5", expected u8)")},
  });
  // 2.0 is refused although it is whole: the way the number is written decides, not its value.
  expect_cases<std::uint32_t>({
      {R"({"value":4294967295})", "ok"},
      {R"({"value":4294967296})", invalid("invalid value: integer `4294967296`, expected u32")},
      {R"({"value":2.0})", invalid("invalid type: floating point `2.0`, expected u32")},
  });
  // 9223372036854775808 is one past the signed maximum but fits 64 unsigned bits, so it is still
  // reported as an integer. `-0` counts as floating point, since an integer cannot hold a negative
  // zero.
  expect_cases<std::int64_t>({
      {R"({"value":-9223372036854775808})", "ok"},
      {R"({"value":9223372036854775807})", "ok"},
      {R"({"value":9223372036854775808})", invalid("invalid value: integer `9223372036854775808`, expected i64")},
      {R"({"value":-0})", invalid("invalid type: floating point `-0.0`, expected i64")},
      {R"({"value":true})", invalid("invalid type: boolean `true`, expected i64")},
  });
  // The tables compare only texts, so the lowest value is read once more to see that it arrives
  // unchanged.
  std::optional<std::int64_t> low;
  ASSERT_EQ(read<std::int64_t>(R"({"value":-9223372036854775808})", &low), "ok");
  EXPECT_EQ(low, INT64_MIN);
  // Beyond 64 bits a number is only a floating-point one.
  EXPECT_TRUE(read<std::int64_t>(R"({"value":-9223372036854775809})")
                  .starts_with(invalid("invalid type: floating point")));
}

TEST(ArgumentReaders, StringsAreTakenAsSentAndListsHoldOnlyStrings) {
  std::optional<std::string> text;
  // The `\t` in the raw literal is a JSON escape, the one in the expected text a C++ escape; both
  // stand for a tab. The blanks at either end must survive as well.
  ASSERT_EQ(read<std::string>(R"({"value":"  Çağrı X \t"})", &text), "ok");
  EXPECT_EQ(text, "  Çağrı X \t");
  expect_cases<std::string>({
      {R"({"value":""})", "ok"},
      {R"({"value":null})", invalid("invalid type: null, expected a string")},
      {R"({"value":["a"]})", invalid("invalid type: sequence, expected a string")},
  });
  std::optional<std::vector<std::string>> list;
  // Order and duplicates are kept, so the list must not be sorted or treated as a set.
  ASSERT_EQ(read<std::vector<std::string>>(R"({"value":["b","a","b"]})", &list), "ok");
  EXPECT_EQ(list, (std::vector<std::string>{"b", "a", "b"}));
  // A wrong element fails the whole list, and the error describes that element without its
  // position.
  expect_cases<std::vector<std::string>>({
      {R"({"value":[]})", "ok"},
      {R"({"value":["a",1]})", invalid("invalid type: integer `1`, expected a string")},
      {R"({"value":"a"})", invalid(R"(invalid type: string "a", expected a sequence)")},
  });
}

TEST(ArgumentReaders, UuidsInEveryStandardTextForm) {
  const Uuid expected = *Uuid::parse("67e55044-10b1-426f-9247-bb680e5fe0c8");
  // Upper case, no hyphens, braces and the URN prefix are all accepted and must give the same
  // value.
  for (const std::string form : {"67e55044-10b1-426f-9247-bb680e5fe0c8", "67E55044-10B1-426F-9247-BB680E5FE0C8",
                                 "67e5504410b1426f9247bb680e5fe0c8", "{67e55044-10b1-426f-9247-bb680e5fe0c8}",
                                 "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8"}) {
    std::optional<Uuid> id;
    ASSERT_EQ(read<Uuid>(R"({"value":")" + form + R"("})", &id), "ok") << form;
    EXPECT_EQ(id, expected) << form;
  }
  // The first text is one digit short. The second shows that braces are accepted only around the
  // hyphenated form. A number fails by its type, before any parsing as a UUID.
  expect_cases<Uuid>({
      {R"({"value":"67e55044-10b1-426f-9247-bb680e5fe0c"})",
       invalid(R"(invalid value: string "67e55044-10b1-426f-9247-bb680e5fe0c", expected a formatted UUID string)")},
      {R"({"value":"{67e5504410b1426f9247bb680e5fe0c8}"})",
       invalid(R"(invalid value: string "{67e5504410b1426f9247bb680e5fe0c8}", expected a formatted UUID string)")},
      {R"({"value":"oyuncu"})", invalid(R"(invalid value: string "oyuncu", expected a formatted UUID string)")},
      {R"({"value":7})", invalid("invalid type: integer `7`, expected a formatted UUID string")},
  });
}

TEST(ArgumentReaders, RecordsAndEnumerationsUseTheirOwnReaders) {
  std::optional<Loader> loader;
  // The text sent need not match the enumerator's name: "None" is read as Vanilla.
  ASSERT_EQ(read<Loader>(R"({"value":"None"})", &loader), "ok");
  EXPECT_EQ(loader, Loader::Vanilla);
  std::optional<FolderTarget> target;
  ASSERT_EQ(read<FolderTarget>(R"({"value":"zclient"})", &target), "ok");
  EXPECT_EQ(target, FolderTarget::Zclient);
  // Variants are case-sensitive. Only the start of the message is compared, here and for the
  // unknown fields below.
  EXPECT_TRUE(read<FolderTarget>(R"({"value":"Mods"})").starts_with(invalid(R"(unknown variant `Mods`)")));
  EXPECT_EQ(read<std::optional<ProfileKind>>(R"({"value":null})"), "ok");
  EXPECT_EQ(read<ProfileOperation>(R"({"value":"backup"})"), "ok");
  EXPECT_EQ(read<Appearance>(R"({"value":{"description":""}})"), "ok");

  // Members without the enclosing braces, so that a case can close the object as it is or add
  // another member first.
  const std::string settings = R"("microsoft_client_id":"","discord_client_id":"","java_path":"","memory_mb":4096)";
  EXPECT_EQ(read<Settings>(R"({"value":{)" + settings + "}}"), "ok");
  EXPECT_EQ(read<Settings>(R"({"value":{"microsoft_client_id":"","discord_client_id":"","memory_mb":1}})"),
            invalid("missing field `java_path`"));
  EXPECT_TRUE(read<Settings>(R"({"value":{)" + settings + R"(,"theme":1}})")
                  .starts_with(invalid("unknown field `theme`")));
  EXPECT_TRUE(read<Preferences>(R"({"value":{"skin":"mor","colour":"red"}})")
                  .starts_with(invalid("unknown field `colour`")));
  EXPECT_TRUE(read<ModrinthSearch>(R"({"value":{"extra":1}})").starts_with(invalid("unknown field `extra`")));
  EXPECT_TRUE(read<CfSearch>(R"({"value":{"extra":1}})").starts_with(invalid("unknown field `extra`")));
}

TEST(ArgumentReaders, WholeArgumentsThatCannotBeReadFailTheFirstRead) {
  // An array has no keys, so `value` is simply missing from it. In `{"value":tru}` the closing
  // brace is the thirteenth character, which is where the word breaks off and the error points. An
  // empty text fails at column 0.
  expect_cases<bool>({
      // A repeated key keeps its later value; keys nobody reads are ignored.
      {R"({"value":1,"value":true,"other":[1,2]})", "ok"},
      {R"([true])", invalid("command test_command missing required key value")},
      {R"({"value":tru})", invalid("JSON söz dizimi hatası (satır 1, sütun 13)")},
      {"", invalid("JSON metni yarıda kesilmiş (satır 1, sütun 0)")},
  });
  const std::string deep = R"({"value":)" + std::string(10'000, '[') + std::string(10'000, ']') + "}";
  // The opening `{"value":` takes 9 columns, so column 136 is the 127th bracket; with the object
  // around it that is level 128, where reading stops. The limit is met before the type is compared
  // with a boolean.
  EXPECT_EQ(read<bool>(deep), invalid("recursion limit exceeded at line 1 column 136"));

  // 50 MiB: refused by its size, before any parsing.
  std::string huge = R"({"value":")" + std::string(50 * 1024 * 1024, 'a') + R"("})";
  // The string is moved in to avoid a second 50 MiB copy. Its size is 52428800 letters plus 12
  // characters of JSON around them, 52428812 in all.
  CommandCall big("test_command", JsonArguments{std::move(huge)}, kNoStates, nullptr);
  EXPECT_EQ(big.argument<std::string>("value").error().text(),
            invalid("arguments of 52428812 bytes exceed the limit of 8388608 bytes"));

  // A byte payload is refused for its kind, whatever the bytes hold.
  CommandCall bytes("test_command", ByteArguments{{0x7b, 0x7d}}, kNoStates, nullptr);
  EXPECT_EQ(bytes.argument<std::string>("value").error().text(),
            invalid("command test_command expected a value for key value but the IPC call used a bytes payload"));
}

// Has the same member as the struct below, so that only the type can tell the two apart; the
// differing numbers show which one was returned.
struct PerformancePlans {
  int plans = 1;
};
struct ModPlans {
  int plans = 2;
};

TEST(StateReaders, GiveTheValueOfTheirTypeOrNameTheMissingOne) {
  ManagedStates states;
  // Only this type is managed, which makes the second lookup fail.
  states.manage(ModPlans{});
  CommandCall call("mods_plan", JsonArguments{"{}"}, states, nullptr);
  const Result<ModPlans*> mods = call.state<ModPlans>("plans");
  ASSERT_TRUE(mods);
  EXPECT_EQ((*mods)->plans, 2);
  // The call hands out a pointer to the managed value itself, not to a copy.
  EXPECT_EQ((*mods), states.find<ModPlans>());
  // Asks under the same field name as before and still fails: the name serves the message, not the
  // lookup.
  EXPECT_EQ(call.state<PerformancePlans>("plans").error().text(),
            "state not managed for field `plans` on command `mods_plan`. You must call `.manage()` before using "
            "this command");
}

}  // namespace
}  // namespace zenvar
