/*
 * Pins down the JSON text of migration receipts and backup manifests in both directions. Records
 * built in code are serialized and compared byte for byte with literal text, and that text is
 * parsed back, so a changed key order or spacing shows up as well as a lost value. Malformed texts
 * go through the same parsers, and `error_of` turns the result into a message to compare. The
 * manifest tests share one sample record, which the size test pads until its text ends exactly at
 * the read limit.
 */
#include "records/migration_records.h"

#include <gtest/gtest.h>

#include "support/read_errors.h"

#include <string>

namespace zenvar {
namespace {

using testing::error_of;

// Used as expected output, as the form a receipt read from an array must be rewritten to, and as
// the valid start of the trailing characters case. No newline follows the last brace.
constexpr const char* kEmptyReceipt =
    "{\n"
    "  \"format\": 1,\n"
    "  \"verified\": true,\n"
    "  \"credentials_verified\": 0,\n"
    "  \"tree\": {\n"
    "    \"directories\": [],\n"
    "    \"files\": []\n"
    "  }\n"
    "}";

TEST(MigrationReceipt, PrettyFileForm) {
  EXPECT_EQ(serialize_migration_receipt({1, true, 0, {}}), kEmptyReceipt);

  // The size is 2^64 - 1, the largest 64-bit unsigned value; a detour through a signed integer or
  // a double could not keep it exactly.
  const MigrationReceipt receipt{
      1, true, 2, {{"instances", "minecraft"}, {{"settings.json", 18446744073709551615ULL, std::string(64, 'f')}}}};
  const std::string expected =
      "{\n"
      "  \"format\": 1,\n"
      "  \"verified\": true,\n"
      "  \"credentials_verified\": 2,\n"
      "  \"tree\": {\n"
      "    \"directories\": [\n"
      "      \"instances\",\n"
      "      \"minecraft\"\n"
      "    ],\n"
      "    \"files\": [\n"
      "      {\n"
      "        \"path\": \"settings.json\",\n"
      "        \"size\": 18446744073709551615,\n"
      "        \"sha256\": \"" + std::string(64, 'f') + "\"\n"
      "      }\n"
      "    ]\n"
      "  }\n"
      "}";
  EXPECT_EQ(serialize_migration_receipt(receipt), expected);
  auto read_back = parse_migration_receipt(expected);
  ASSERT_TRUE(read_back) << read_back.error().text();
  EXPECT_EQ(*read_back, receipt);
}

TEST(MigrationReceipt, ReadsWhateverFormatAndVerifiedHold) {
  // A format of 2 and a false `verified` come back as read, so a caller that needs particular
  // values has to check them after parsing. The unknown key `note` is skipped.
  auto other_format = parse_migration_receipt(
      R"({"format":2,"verified":false,"credentials_verified":0,"tree":{"directories":[],"files":[]},"note":"x"})");
  ASSERT_TRUE(other_format) << other_format.error().text();
  EXPECT_EQ(other_format->format, 2U);
  EXPECT_FALSE(other_format->verified);

  // In array form the position decides the field: format, verified, credentials_verified, tree.
  // Writing the record again gives the object form.
  auto from_array = parse_migration_receipt(R"([1, true, 0, {"directories": [], "files": []}])");
  ASSERT_TRUE(from_array) << from_array.error().text();
  EXPECT_EQ(serialize_migration_receipt(*from_array), kEmptyReceipt);

  auto extra_fingerprint_key = parse_migration_receipt(
      R"({"format":1,"verified":true,"credentials_verified":0,)"
      R"("tree":{"directories":[],"files":[{"path":"a","size":1,"sha256":"x","mode":420}]}})");
  ASSERT_TRUE(extra_fingerprint_key) << extra_fingerprint_key.error().text();
  EXPECT_EQ(extra_fingerprint_key->tree.files, (std::vector<Fingerprint>{{"a", 1, "x"}}));
}

TEST(MigrationReceipt, ReadFailures) {
  const auto with_file = [](const std::string& file) {
    return R"({"format":1,"verified":true,"credentials_verified":0,"tree":{"directories":[],"files":[)" + file +
           "]}}";
  };
  // The fields own their text because some rows are put together at run time; a pointer into such
  // a temporary string would dangle by the time the loop runs.
  struct Case {
    std::string text;
    std::string error;
  };
  // A repeated key fails even when both values agree. For `size`, -1 is an integer out of range
  // and gives `invalid value`, while 2.5 and "1" are of the wrong kind and give `invalid type`. An
  // array that stops before `tree` is refused with the length found, here 3.
  const Case cases[] = {
      {R"({"format":1,"verified":true,"tree":{"directories":[],"files":[]}})", "missing field `credentials_verified`"},
      {R"({"format":1,"verified":"true","credentials_verified":0,"tree":{"directories":[],"files":[]}})",
       "invalid type: string \"true\", expected a boolean"},
      {R"({"format":1,"verified":true,"credentials_verified":0,"tree":{"directories":[]}})", "missing field `files`"},
      {R"({"format":1,"format":1,"verified":true,"credentials_verified":0,"tree":{"directories":[],"files":[]}})",
       "duplicate field `format`"},
      {R"([1,true,0])", "invalid length 3, expected struct MigrationReceipt with 4 elements"},
      {with_file(R"({"path":"a","size":-1,"sha256":"x"})"), "invalid value: integer `-1`, expected u64"},
      {with_file(R"({"path":"a","size":2.5,"sha256":"x"})"), "invalid type: floating point `2.5`, expected u64"},
      {with_file(R"({"path":"a","size":"1","sha256":"x"})"), "invalid type: string \"1\", expected u64"},
      {with_file(R"({"path":"a","size":1})"), "missing field `sha256`"},
      {std::string(kEmptyReceipt) + "\n}", "trailing characters"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(parse_migration_receipt(c.text)), c.error) << c.text;
  }
}

BackupManifest sample_manifest() {
  BackupManifest manifest;
  manifest.profile.id = *Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e");
  manifest.profile.name = "Hayatta Kalma";
  manifest.profile.version = "1.21.4";
  manifest.fingerprint = std::string(64, '0');
  manifest.files = {"config/sodium-options.json", "options.txt"};
  return manifest;
}

TEST(BackupManifest, CompactFormAndRoundTrip) {
  const std::string text = serialize_backup_manifest(sample_manifest());
  EXPECT_EQ(text,
            R"({"profile":{"appearance":{"description":"","icon":null,"background":null},"kind":"Custom",)"
            R"("id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"Hayatta Kalma","version":"1.21.4",)"
            R"("loader":"Vanilla","loader_version":null},"fingerprint":")" +
                std::string(64, '0') + R"(","files":["config/sodium-options.json","options.txt"]})");
  auto read_back = parse_backup_manifest(text);
  ASSERT_TRUE(read_back) << read_back.error().text();
  EXPECT_EQ(*read_back, sample_manifest());

  // Swaps the closing brace for one more member and a new brace, which leaves valid JSON with an
  // unknown key. The result must equal the sample, so `created` leaves no trace.
  auto extra_key = parse_backup_manifest(text.substr(0, text.size() - 1) + R"(,"created":1735689600})");
  ASSERT_TRUE(extra_key) << extra_key.error().text();
  EXPECT_EQ(*extra_key, sample_manifest());
}

TEST(BackupManifest, ReadFailures) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"profile":{"name":"A","version":"1"},"fingerprint":"x","files":[]})", "missing field `id`"},
      {R"({"profile":{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"A","version":"1"},"fingerprint":null,)"
       R"("files":[]})",
       "invalid type: null, expected a string"},
      {R"({"profile":{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"A","version":"1"},"fingerprint":"x"})",
       "missing field `files`"},
      {R"({"fingerprint":"x","files":[]})", "missing field `profile`"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(parse_backup_manifest(c.text)), c.error) << c.text;
  }
}

TEST(BackupManifest, OnlyTheFirstSixteenMebibytesAreRead) {
  EXPECT_EQ(kBackupManifestReadLimit, 16u * 1024 * 1024);
  // Pads the manifest with one long file name so that its whole text has the given length.
  const auto manifest_of_length = [](std::size_t length) {
    // `base` is measured with one empty name, so the quotation marks around it are already counted
    // and each `a`, which needs no escape, adds exactly one byte. If the base were 400, a length
    // of 1000 would take 600 letters. The length must not be below the base, or the unsigned
    // subtraction wraps.
    BackupManifest manifest = sample_manifest();
    manifest.files = {""};
    const std::size_t base = serialize_backup_manifest(manifest).size();
    manifest.files = {std::string(length - base, 'a')};
    return serialize_backup_manifest(manifest);
  };
  const std::string at_limit = manifest_of_length(kBackupManifestReadLimit);
  ASSERT_EQ(at_limit.size(), kBackupManifestReadLimit);
  EXPECT_TRUE(parse_backup_manifest(at_limit));
  EXPECT_TRUE(parse_backup_manifest(at_limit + "   \n"));

  // One more letter pushes the closing brace to byte 16777217, just past the limit, so a reader
  // that stops there sees an unfinished object. The check accepts any message but `<read>`.
  const std::string over_limit = manifest_of_length(kBackupManifestReadLimit + 1);
  EXPECT_NE(error_of(parse_backup_manifest(over_limit)), "<read>");
}

}  // namespace
}  // namespace zenvar
