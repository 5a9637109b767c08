// The record kit's reading and writing rules, on small records made for the test.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "records/json/args.h"
#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {
namespace {

// Two values but three accepted names; see the EnumTraits below.
enum class Colour : std::uint8_t { Red, Green };

// One field for each unsigned width. All are optional on reading, so a case can try a single width
// by itself.
struct Widths {
  std::uint8_t u8 = 0;
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  std::uint64_t u64 = 0;
};

// Mixes a required field, an optional one and three with defaults. The count starts at 7 rather
// than 0, so a test can tell a kept default from a zeroed field.
struct Sample {
  std::string name;
  std::optional<std::string> note;
  std::uint32_t count = 7;
  Colour colour = Colour::Red;
  std::map<std::string, bool> flags;
};

// Two required strings, used where unknown keys must be refused.
struct Strict {
  std::string a;
  std::string b;
};

struct Deferred {
  std::string id;
  bool late = false;
};

// The members are declared in reverse alphabetical order, so declaration order and sorted order
// give different texts.
struct Sorted {
  std::string zeta;
  std::string alpha;
};

// Holds itself through a vector, which may be declared with a type that is still incomplete. This
// gives records of free depth.
struct Nested {
  std::vector<Nested> children;
};

}  // namespace

// The unnamed namespace is closed before these specialisations and reopened after them, because a
// template can't be specialised from inside a namespace that doesn't enclose it.
template <>
struct EnumTraits<Colour> {
  // "Verde" is a second name for Green: it reads as Green, but Green is written as "Green". It is
  // still listed among the expected names in the error for an unknown one.
  static constexpr std::array<EnumName<Colour>, 3> names{{
      {"Red", Colour::Red},
      {"Green", Colour::Green},
      {"Verde", Colour::Green, true},
  }};
};

template <>
struct RecordTraits<Widths> : RecordOptions {
  static constexpr std::string_view name = "Widths";
  static constexpr auto fields = std::make_tuple(field("u8", &Widths::u8, Absent::Default),
                                                 field("u16", &Widths::u16, Absent::Default),
                                                 field("u32", &Widths::u32, Absent::Default),
                                                 field("u64", &Widths::u64, Absent::Default));
};

template <>
struct RecordTraits<Sample> : RecordOptions {
  static constexpr std::string_view name = "Sample";
  // The order here is both the order of the array form and the order in which keys are written. A
  // field without an Absent choice, such as name, is required.
  static constexpr auto fields = std::make_tuple(
      field("name", &Sample::name), field("note", &Sample::note, Absent::Optional),
      field("count", &Sample::count, Absent::Default), field("colour", &Sample::colour, Absent::Default),
      field("flags", &Sample::flags, Absent::Default));
};

template <>
struct RecordTraits<Strict> : RecordOptions {
  static constexpr std::string_view name = "Strict";
  // Hides the setting inherited from RecordOptions. With the inherited one, as in Sample, unknown
  // keys are skipped.
  static constexpr UnknownKeys unknown_keys = UnknownKeys::Refuse;
  static constexpr auto fields = std::make_tuple(field("a", &Strict::a), field("b", &Strict::b));
};

template <>
struct RecordTraits<Deferred> : RecordOptions {
  static constexpr std::string_view name = "Deferred";
  static constexpr bool array_form = false;
  // read_last puts off id until the other fields are done, so a fault in late is reported first
  // even though id is declared before it.
  static constexpr auto fields = std::make_tuple(field("id", &Deferred::id).read_last(),
                                                 field("late", &Deferred::late, Absent::Default));
};

template <>
struct RecordTraits<Sorted> : RecordOptions {
  static constexpr std::string_view name = "Sorted";
  static constexpr bool sorted_keys = true;
  static constexpr auto fields = std::make_tuple(field("zeta", &Sorted::zeta), field("alpha", &Sorted::alpha));
};

template <>
struct RecordTraits<Nested> : RecordOptions {
  static constexpr std::string_view name = "Nested";
  static constexpr auto fields = std::make_tuple(field("children", &Nested::children, Absent::Default));
};

namespace {

// Each test type gets its own read_json, which hands over to the kit's general reader. Colour,
// Sample and Sorted also have a write_json, as those are the types the tests write.
ReadStatus read_json(Reader& reader, Colour& out) { return read_enum(reader, out); }
Value write_json(Colour value) { return write_enum(value); }
ReadStatus read_json(Reader& reader, Widths& out) { return read_record(reader, out); }
ReadStatus read_json(Reader& reader, Sample& out) { return read_record(reader, out); }
Value write_json(const Sample& value) { return write_record(value); }
ReadStatus read_json(Reader& reader, Strict& out) { return read_record(reader, out); }
ReadStatus read_json(Reader& reader, Deferred& out) { return read_record(reader, out); }
Value write_json(const Sorted& value) { return write_record(value); }
ReadStatus read_json(Reader& reader, Nested& out) { return read_record(reader, out); }

// The error of reading a whole text, without its place; every such error must name one.
template <class T>
std::string text_error(std::string_view text) {
  auto result = read_text<T>(text);
  // A marker in place of an error, so one table can hold texts that read and texts that fail.
  if (result) return "<read>";
  const std::string error = result.error().text();
  const std::size_t place = error.rfind(" at line ");
  // This check doesn't stop the function. With no place found, substr returns the whole message
  // and the caller's comparison still runs.
  EXPECT_NE(place, std::string::npos) << error;
  return error.substr(0, place);
}

// Reads from an already parsed value, where no place in the text is known, so nothing has to be
// cut off. The text must be valid JSON, because nlohmann's parse throws otherwise.
template <class T>
std::string value_error(std::string_view text) {
  auto result = read_value<T>(nlohmann::json::parse(text));
  return result ? std::string("<read>") : result.error().text();
}

TEST(RecordKit, WhiteSpaceTrailingCharactersAndByteOrderMark) {
  EXPECT_EQ(text_error<Sample>(" \t\r\n{\"name\":\"x\"} \n\t\r "), "<read>");
  EXPECT_EQ(text_error<Sample>(R"({"name":"x"} {})"), "trailing characters");
  EXPECT_EQ(read_text<Sample>("{\"name\":\"x\"}\n x").error().text(), "trailing characters at line 2 column 2");
  // A byte order mark is not skipped; a caller with such a file must remove it first.
  EXPECT_EQ(text_error<Sample>("\xEF\xBB\xBF{\"name\":\"x\"}"), "expected value");
}

// The parser's own descriptions quote what it last read; a text that does not parse gets ours.
TEST(RecordKit, SyntaxFaultsAreDescribedWithoutQuotingTheText) {
  // The column counts the characters read on the line, including the one at fault: the first text
  // ends after 11 characters, and an empty text gives column 0. In the last case the number
  // belongs to a key Sample doesn't know, yet it still fails, so skipped values have to be valid
  // too.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"{\"name\":\"x\"", "JSON metni yarıda kesilmiş (satır 1, sütun 11)"},
      {"", "JSON metni yarıda kesilmiş (satır 1, sütun 0)"},
      {"{\"name\":secret-looking-words}", "JSON söz dizimi hatası (satır 1, sütun 9)"},
      {"{\n\"name\":\"a\u0001b\"}", "JSON söz dizimi hatası (satır 2, sütun 10)"},
      {"{\"name\":\"x\",\"size\":1e99999}", "JSON sayısı sınırların dışında (satır 1, sütun 26)"},
  };
  for (const auto& [text, error] : cases) EXPECT_EQ(read_text<Sample>(text).error().text(), error) << text;
}

// The limit counts arrays and objects together, and skipped values count as well: the outer object
// plus 127 arrays makes 128 levels and is refused.
TEST(RecordKit, NestingLimitIs127Levels) {
  auto nested = [](int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "[";
    for (int i = 0; i < levels; ++i) text += "]";
    return text;
  };
  // A Nested record as an array holds its children list one level further down.
  EXPECT_EQ(text_error<std::vector<nlohmann::json>>(nested(127)), "<read>");
  EXPECT_EQ(text_error<std::vector<nlohmann::json>>(nested(128)), "recursion limit exceeded");
  EXPECT_EQ(text_error<Sample>("{\"name\":\"x\",\"skipped\":" + nested(127) + "}"),
            "recursion limit exceeded");
  // The two children use different forms. The first is an object, and in the second, [[]], the
  // outer array is the record and the inner one its empty children list.
  EXPECT_EQ(text_error<Nested>(R"({"children":[{"children":[]},[[]]]})"), "<read>");
}

TEST(RecordKit, UnsignedWidths) {
  struct Case {
    const char* text;
    const char* error;  // nullptr when the text reads
  };
  // Each width is tried at its largest value and at one more, such as 255 and 256 for u8. For u64
  // one more is 2^64, which no longer fits an integer and arrives as a floating point, so the
  // message speaks of the type instead of the value. The same goes for -0, and 4096.0 is refused
  // although it is whole.
  const Case cases[] = {
      {R"({"u8":255,"u16":65535,"u32":4294967295,"u64":18446744073709551615})", nullptr},
      {R"({"u8":256})", "invalid value: integer `256`, expected u8"},
      {R"({"u16":65536})", "invalid value: integer `65536`, expected u16"},
      {R"({"u32":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"u64":18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e+19`, expected u64"},
      {R"({"u8":-1})", "invalid value: integer `-1`, expected u8"},
      {R"({"u8":-0})", "invalid type: floating point `-0.0`, expected u8"},
      {R"({"u32":4096.0})", "invalid type: floating point `4096.0`, expected u32"},
      {R"({"u32":4e3})", "invalid type: floating point `4000.0`, expected u32"},
      {R"({"u32":"4096"})", "invalid type: string \"4096\", expected u32"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_error<Widths>(c.text), c.error ? c.error : "<read>") << c.text;
  }
  // Relies on the case with the largest values staying first in the table. It makes sure that the
  // top u64 is stored exactly and not merely accepted.
  const auto widths = read_text<Widths>(cases[0].text);
  ASSERT_TRUE(widths);
  EXPECT_EQ(widths->u64, 18446744073709551615ULL);
}

TEST(RecordKit, ObjectFormKeys) {
  EXPECT_EQ(text_error<Sample>(R"({"count":1})"), "missing field `name`");
  EXPECT_EQ(text_error<Sample>(R"({"name":"a","name":"a"})"), "duplicate field `name`");
  // Keys are matched by exact case, so "Name" is an unknown key that gets skipped, not a duplicate
  // of "name".
  EXPECT_EQ(text_error<Sample>(R"({"Name":"a","name":"b"})"), "<read>");
  // When reading text the unknown key is reported as soon as it is met, before b has been seen.
  EXPECT_EQ(text_error<Strict>(R"({"a":"1","c":2,"b":"2"})"),
            "unknown field `c`, expected `a` or `b`");
  EXPECT_EQ(text_error<Strict>(R"({"b":"2"})"), "missing field `a`");
  EXPECT_EQ(text_error<Sample>(R"({"name":null})"), "invalid type: null, expected a string");

  // Inside a map a repeated key is no error, unlike a repeated record field: x is true, then
  // false, and false stays. The absent count keeps its 7.
  auto sample = read_text<Sample>(R"({"name":"a","flags":{"x":true,"x":false,"y":true}})");
  ASSERT_TRUE(sample) << sample.error().text();
  EXPECT_EQ(sample->count, 7U);
  EXPECT_FALSE(sample->note);
  EXPECT_EQ(sample->flags, (std::map<std::string, bool>{{"x", false}, {"y", true}}));
}

TEST(RecordKit, ArrayForm) {
  // Two elements are enough because the last three fields have defaults. The note may be missing
  // from an object, but in an array it needs its place, so ["a"] is too short.
  EXPECT_EQ(text_error<Sample>(R"(["a",null])"), "<read>");
  EXPECT_EQ(text_error<Sample>(R"(["a"])"), "invalid length 1, expected struct Sample with 5 elements");
  EXPECT_EQ(text_error<Sample>(R"([])"), "invalid length 0, expected struct Sample with 5 elements");
  // The same six elements give two messages: the text reader stops after five fields and meets
  // more text, while the value reader knows the whole length.
  EXPECT_EQ(text_error<Sample>(R"(["a",null,1,"Red",{},0])"), "trailing characters");
  EXPECT_EQ(value_error<Sample>(R"(["a",null,1,"Red",{},0])"), "invalid length 6, expected fewer elements in array");
  // Deferred turns the array form off, so even a well-filled array is refused by type.
  EXPECT_EQ(text_error<Deferred>(R"(["x",true])"), "invalid type: sequence, expected struct Deferred");
  EXPECT_EQ(text_error<Widths>(R"(7)"), "invalid type: integer `7`, expected struct Widths");
}

TEST(RecordKit, Enumerations) {
  struct Case {
    const char* text;
    const char* text_error;
    const char* value_error;
  };
  // A name may also be the single key of a map whose value is null. An empty map or one with two
  // keys is refused. Text and parsed values differ just for null and numbers, where the text
  // reader says "expected value" and the value reader names the type it found.
  const Case cases[] = {
      {R"({"name":"a","colour":"Green"})", "<read>", "<read>"},
      {R"({"name":"a","colour":"Verde"})", "<read>", "<read>"},
      {R"({"name":"a","colour":{"Green":null}})", "<read>", "<read>"},
      {R"({"name":"a","colour":"green"})",
       "unknown variant `green`, expected one of `Red`, `Green`, `Verde`",
       "unknown variant `green`, expected one of `Red`, `Green`, `Verde`"},
      {R"({"name":"a","colour":null})", "expected value",
       "invalid type: null, expected string or map"},
      {R"({"name":"a","colour":1})", "expected value",
       "invalid type: integer `1`, expected string or map"},
      {R"({"name":"a","colour":{}})", "invalid value: map, expected map with a single key",
       "invalid value: map, expected map with a single key"},
      {R"({"name":"a","colour":{"Red":null,"Green":null}})",
       "invalid value: map, expected map with a single key",
       "invalid value: map, expected map with a single key"},
      {R"({"name":"a","colour":{"Red":1}})", "invalid type: integer `1`, expected unit variant",
       "invalid type: integer `1`, expected unit variant"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_error<Sample>(c.text), c.text_error) << c.text;
    EXPECT_EQ(value_error<Sample>(c.text), c.value_error) << c.text;
  }
  // Takes the "Verde" case by its position in the table, so that case must stay second. It is
  // written back as "Green", and the absent fields appear with their defaults.
  auto sample = read_text<Sample>(cases[1].text);
  ASSERT_TRUE(sample);
  EXPECT_EQ(write_text(*sample), R"({"name":"a","note":null,"count":7,"colour":"Green","flags":{}})");
}

TEST(RecordKit, ParsedValuesVisitKeysInOrderAndKeepTheLastDuplicate) {
  // In a parsed value "a" comes first, so its bad value is reported before the unknown key.
  EXPECT_EQ(value_error<Strict>(R"({"c":1,"a":2,"b":"x"})"), "invalid type: integer `2`, expected a string");
  // The JSON parser has already dropped the first "a", so the reader can't see a duplicate. The
  // same text read directly would fail with "duplicate field".
  auto strict = read_value<Strict>(nlohmann::json::parse(R"({"a":"1","a":"2","b":"3"})"));
  ASSERT_TRUE(strict) << strict.error().text();
  EXPECT_EQ(strict->a, "2");
}

TEST(RecordKit, DeferredFieldsAreReadAfterTheOthers) {
  // Both fields are bad and id comes first in the text, yet the error is about late. With late
  // absent, the next line does get the error for id.
  EXPECT_EQ(value_error<Deferred>(R"({"id":1,"late":"no"})"), "invalid type: string \"no\", expected a boolean");
  EXPECT_EQ(value_error<Deferred>(R"({"id":1})"), "invalid type: integer `1`, expected a string");
  // Putting off a field doesn't make it optional.
  EXPECT_EQ(value_error<Deferred>(R"({"late":true})"), "missing field `id`");
  auto deferred = read_value<Deferred>(nlohmann::json::parse(R"({"id":"x","late":true})"));
  ASSERT_TRUE(deferred);
  EXPECT_EQ(deferred->id, "x");
  EXPECT_TRUE(deferred->late);
}

TEST(RecordKit, WritingForms) {
  Sample sample;
  sample.name = "tab\there \"quoted\" \\ ünicode \x01";
  sample.flags = {{"b", true}, {"a", false}};
  EXPECT_EQ(write_text(sample, Form::Compact),
            R"({"name":"tab\there \"quoted\" \\ ünicode \u0001","note":null,"count":7,"colour":"Red","flags":{"a":false,"b":true}})");
  Sample empty;
  EXPECT_EQ(write_text(empty, Form::Pretty),
            "{\n  \"name\": \"\",\n  \"note\": null,\n  \"count\": 7,\n  \"colour\": \"Red\",\n  \"flags\": {}\n}");
  EXPECT_EQ(write_text(Sorted{"z", "a"}), R"({"alpha":"a","zeta":"z"})");
  // The byte FF can't occur in UTF-8. dump writes the replacement character U+FFFD for it, whereas
  // dump_checked reports a failure, so a caller that must not alter data needs the second.
  EXPECT_EQ(dump(Value(std::string("bad \xFF byte")), Form::Compact), "\"bad \xEF\xBF\xBD byte\"");
  EXPECT_FALSE(dump_checked(Value(std::string("bad \xFF byte")), Form::Compact));
}

TEST(RecordKit, ParseValueKeepsLastDuplicateAndRefusesWhatTextReadingRefuses) {
  // The result has its keys in sorted order, a before b, and the later value 2 for b.
  auto value = parse_value(R"({"b":1,"a":[true,null],"b":2})");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->dump(), R"({"a":[true,null],"b":2})");
  EXPECT_FALSE(parse_value("\xEF\xBB\xBF{}"));
  EXPECT_FALSE(parse_value("{} []"));
  // -0 is kept as a floating point, which is why the unsigned fields above refuse it as -0.0.
  auto negative_zero = parse_value("[-0]");
  ASSERT_TRUE(negative_zero);
  EXPECT_TRUE((*negative_zero)[0].is_number_float());
}

// A fault inside an argument is wrapped with the names of the argument and the command. A missing
// key is an error for a plain record, but for std::optional it reads as empty.
TEST(RecordKit, CommandArguments) {
  const auto args = nlohmann::json::parse(R"({"sample":{"name":"a"},"bad":{"name":1}})");
  EXPECT_TRUE(read_argument<Sample>(args, "do_it", "sample"));
  EXPECT_EQ(read_argument<Sample>(args, "do_it", "bad").error().text(),
            "invalid args `bad` for command `do_it`: invalid type: integer `1`, expected a string");
  EXPECT_EQ(read_argument<Sample>(args, "do_it", "absent").error().text(),
            "invalid args `absent` for command `do_it`: command do_it missing required key absent");
  auto optional = read_argument<std::optional<Sample>>(args, "do_it", "absent");
  ASSERT_TRUE(optional);
  EXPECT_FALSE(*optional);
}

}  // namespace
}  // namespace zenvar::json
