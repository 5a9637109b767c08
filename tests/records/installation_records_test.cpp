/*
 * Checks the JSON forms of the verified store, the install receipt and the patch list, and the
 * file name made for a receipt. Most tests push text through a parse function and compare the
 * record, the text written from it or the error message. The verified store has a second, direct
 * reader, which is run beside the general one and must agree with it wherever it accepts a text.
 * Receipt names are built from a Combination, and an unfit part gives an error instead of a name.
 */
#include "records/installation_records.h"

#include <gtest/gtest.h>

#include "records/verified_store_reader.h"
#include "support/read_errors.h"

#include <string>

namespace zenvar {
namespace {

using testing::error_of;

TEST(VerifiedStore, CompactFileFormAndRoundTrip) {
  VerifiedStore store;
  store.version = 1;
  // The length is the largest u64, and the modified value is above 2^53, so a path through double
  // would change its digits. Both must come back exactly.
  store.entries["/home/a/.local/share/#zenvarlauncher/minecraft/libraries/x.jar"] = {
      18446744073709551615ULL, 1735689600123456789ULL, "0a1b"};
  // Zeros and an empty hash are ordinary values and are written out, not left off. The ü in the
  // path stays as it is instead of becoming an escape.
  store.entries["/home/a/ü.jar"] = {0, 0, ""};
  const std::string text = serialize_verified_store(store);
  EXPECT_EQ(text,
            R"({"version":1,"entries":{"/home/a/.local/share/#zenvarlauncher/minecraft/libraries/x.jar":)"
            R"({"len":18446744073709551615,"modified":1735689600123456789,"hash":"0a1b"},)"
            R"("/home/a/ü.jar":{"len":0,"modified":0,"hash":""}}})");
  auto read_back = parse_verified_store(text);
  ASSERT_TRUE(read_back) << read_back.error().text();
  EXPECT_EQ(*read_back, store);
  EXPECT_EQ(serialize_verified_store(VerifiedStore{1, {}}), R"({"version":1,"entries":{}})");
}

// The parser stores the version without judging it, so version 2 reads as well as 1. Code that
// needs a certain version has to compare the field itself.
TEST(VerifiedStore, ReadsAnyVersionAndKeepsTheLaterOfARepeatedPath) {
  auto other_version = parse_verified_store(R"({"version":2,"entries":{},"written_by":"x"})");
  ASSERT_TRUE(other_version) << other_version.error().text();
  EXPECT_EQ(other_version->version, 2U);

  // The second "/a" replaces the first as a whole, giving {3, 4, "NEW"}. It also shows that field
  // order is free, that the unknown x is skipped, and that entries may come before version.
  auto repeated = parse_verified_store(
      R"({"entries":{"/a":{"len":1,"modified":2,"hash":"old"},"/a":{"hash":"NEW","modified":4,"len":3,"x":null}},)"
      R"("version":1})");
  ASSERT_TRUE(repeated) << repeated.error().text();
  ASSERT_EQ(repeated->entries.size(), 1U);
  EXPECT_EQ(repeated->entries.at("/a"), (VerifiedEntry{3, 4, "NEW"}));

  // The array form fills the fields by position: version first, then entries.
  auto from_array = parse_verified_store("[1, {}]");
  ASSERT_TRUE(from_array) << from_array.error().text();
  EXPECT_EQ(*from_array, (VerifiedStore{1, {}}));
}

TEST(VerifiedStore, ReadFailures) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Numbers aren't converted: 1.0 is refused as a floating point and "5" as a string. Unlike a
  // repeated path, a repeated field is an error. In the array form too few elements give "invalid
  // length", while one too many gives "trailing characters", since the reader has what it needs
  // and meets more text.
  const Case cases[] = {
      {R"({"version":4294967296,"entries":{}})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"version":-1,"entries":{}})", "invalid value: integer `-1`, expected u32"},
      {R"({"version":1.0,"entries":{}})", "invalid type: floating point `1.0`, expected u32"},
      {R"({"version":1})", "missing field `entries`"},
      {R"({"entries":{}})", "missing field `version`"},
      {R"({"version":1,"version":1,"entries":{}})", "duplicate field `version`"},
      {R"({"version":1,"entries":[]})", "invalid type: sequence, expected a map"},
      {R"({"version":1,"entries":{"/a":{"len":"5","modified":1,"hash":"x"}}})",
       "invalid type: string \"5\", expected u64"},
      {R"({"version":1,"entries":{"/a":{"len":5,"modified":1}}})", "missing field `hash`"},
      {R"({"version":1,"entries":{"/a":{"len":5,"modified":1,"hash":null}}})",
       "invalid type: null, expected a string"},
      {R"({"version":1,"entries":{"/a":[5,1]}})", "invalid length 2, expected struct VerifiedEntry with 3 elements"},
      {R"([1])", "invalid length 1, expected struct VerifiedStore with 2 elements"},
      {R"([1,{},2])", "trailing characters"},
      {R"({"version":1,"entries":{}}{})", "trailing characters"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(parse_verified_store(c.text)), c.error) << c.text;
  }
}

// The direct reader takes the launcher's own form and gives what the record kit gives for it;
// every other text is left to the record kit.
TEST(VerifiedStore, TheDirectReaderAgreesWithTheRecordKitOrStandsAside) {
  struct Case {
    std::string text;
    // False means that the direct reader must decline, not that the text is bad: [1,{}] is
    // declined here, yet parse_verified_store reads it.
    bool direct;
  };
  // Declining costs nothing but the slower path, while accepting a text the kit refuses would make
  // the two disagree. So repeated fields, -0, 1.5 and a version above u32 are declined. The 200
  // nested brackets are past the kit's limit of 127 levels, and must be declined even though they
  // sit under an unknown key. A repeated path is accepted, because both readers keep the later
  // entry.
  const Case cases[] = {
      {R"({"version":1,"entries":{"a/b":{"len":1,"modified":2,"hash":"ab"},"c":{"len":0,"modified":0,"hash":""}}})", true},
      {R"( {"entries":{"a":{"hash":"x","x":[1,{"y":null}],"modified":4,"len":3}},"z":{"q":[]},"version":7} )", true},
      {R"({"version":1,"entries":{"/a":{"len":1,"modified":2,"hash":"old"},"/a":{"len":3,"modified":4,"hash":"new"}}})",
       true},
      {R"({"version":1,"entries":{}})", true},
      {"ï»¿" R"({"version":1,"entries":{}})", false},
      {R"([1,{}])", false},
      {R"({"version":1,"entries":{"a":[1,2,"h"]}})", false},
      {R"({"version":-1,"entries":{}})", false},
      {R"({"version":4294967296,"entries":{}})", false},
      {R"({"version":1,"entries":{"a":{"len":-0,"modified":2,"hash":"x"}}})", false},
      {R"({"version":1,"entries":{"a":{"len":1.5,"modified":2,"hash":"x"}}})", false},
      {R"({"version":1,"entries":{"a":{"len":1,"len":1,"modified":2,"hash":"x"}}})", false},
      {R"({"version":1,"entries":{"a":{"len":1,"modified":2}}})", false},
      {R"({"version":1,"version":1,"entries":{}})", false},
      {R"({"version":1})", false},
      {R"({"version":1,"entries":{}} x)", false},
      {R"({"version":1,"entries":{"a":{"len":1,"modified":2,"hash":"ü"}}})", true},
      {std::string(R"({"version":1,"x":)") + std::string(200, '[') + std::string(200, ']') + R"(,"entries":{}})", false},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so entries from one text can't show up in the comparison for the
    // next.
    std::map<std::string, VerifiedEntry> entries;
    // Entries arrive through the callback and the version as the result. For a repeated path the
    // callback runs again, and insert_or_assign lets the later entry win; emplace would keep "old"
    // and differ from the kit.
    const auto version = read_verified_store_entries(c.text, [&](std::string&& key, VerifiedEntry&& entry) {
      entries.insert_or_assign(std::move(key), std::move(entry));
    });
    EXPECT_EQ(version.has_value(), c.direct) << c.text;
    // After a refusal the collected entries are not looked at, since they may be incomplete.
    if (!version) continue;
    // From here on the direct reader has accepted the text, so the kit must accept it too and give
    // the same version and entries.
    auto kit = parse_verified_store(c.text);
    ASSERT_TRUE(kit) << c.text;
    EXPECT_EQ(*version, kit->version) << c.text;
    EXPECT_EQ(entries, kit->entries) << c.text;
  }
}

// The files are listed with versions before libraries, out of alphabetical order, so the expected
// text also shows that the list keeps its order.
InstallReceipt fabric_receipt() {
  return {{"1.21.4", Loader::Fabric, "0.16.10"},
          "a3bcba0a1b4f1b3d1e9d6b1d2a5c1b7c8d9e0f12",
          {{"versions/1.21.4/1.21.4.jar", "0123456789abcdef0123456789abcdef01234567"},
           {"libraries/net/fabricmc/fabric-loader/0.16.10/fabric-loader-0.16.10.jar",
            "89abcdef0123456789abcdef0123456789abcdef"}}};
}

// Inside the JSON the loader is written as "Fabric", while the receipt's file name uses "fabric".
TEST(InstallReceipt, CompactFileFormAndRoundTrip) {
  const std::string text = serialize_install_receipt(fabric_receipt());
  EXPECT_EQ(text,
            R"({"combination":{"mc":"1.21.4","loader":"Fabric","loader_version":"0.16.10"},)"
            R"("manifest_sha1":"a3bcba0a1b4f1b3d1e9d6b1d2a5c1b7c8d9e0f12","files":[)"
            R"({"path":"versions/1.21.4/1.21.4.jar","sha1":"0123456789abcdef0123456789abcdef01234567"},)"
            R"({"path":"libraries/net/fabricmc/fabric-loader/0.16.10/fabric-loader-0.16.10.jar",)"
            R"("sha1":"89abcdef0123456789abcdef0123456789abcdef"}]})");
  auto read_back = parse_install_receipt(text);
  ASSERT_TRUE(read_back) << read_back.error().text();
  EXPECT_EQ(*read_back, fabric_receipt());
}

TEST(InstallReceipt, CombinationForms) {
  // "None" is read as Loader::Vanilla and written back as "Vanilla", so such a receipt changes its
  // text when saved again. A missing loader_version becomes nullopt and is then written as null.
  auto without_version = parse_install_receipt(
      R"({"combination":{"mc":"1.21.4","loader":"None","extra":1},"manifest_sha1":"x","files":[]})");
  ASSERT_TRUE(without_version) << without_version.error().text();
  EXPECT_EQ(without_version->combination, (Combination{"1.21.4", Loader::Vanilla, std::nullopt}));
  EXPECT_EQ(serialize_install_receipt(*without_version),
            R"({"combination":{"mc":"1.21.4","loader":"Vanilla","loader_version":null},)"
            R"("manifest_sha1":"x","files":[]})");

  // Uses the array form at three levels: the receipt, its combination and the one entry in its
  // file list.
  auto from_arrays = parse_install_receipt(R"([["1.20.1","Forge",null],"x",[["a/b.jar","00"]]])");
  ASSERT_TRUE(from_arrays) << from_arrays.error().text();
  EXPECT_EQ(from_arrays->combination.loader, Loader::Forge);
  EXPECT_EQ(from_arrays->files, (std::vector<ReceiptFile>{{"a/b.jar", "00"}}));
}

TEST(InstallReceipt, ReadFailures) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Loader names are matched by exact case, so "fabric" is unknown. The object form may leave out
  // loader_version, but the array form must give it a place: two elements are refused and three
  // are needed, with null standing for no version.
  const Case cases[] = {
      {R"({"combination":{"mc":"1.21.4"},"manifest_sha1":"x","files":[]})", "missing field `loader`"},
      {R"({"combination":{"mc":"1.21.4","loader":"fabric"},"manifest_sha1":"x","files":[]})",
       "unknown variant `fabric`, expected one of `None`, `Vanilla`, `Fabric`, `Quilt`, `NeoForge`, `Forge`, "
       "`OptiFine`"},
      {R"({"combination":["1.21.4","Fabric"],"manifest_sha1":"x","files":[]})",
       "invalid length 2, expected struct Combination with 3 elements"},
      {R"({"combination":null,"manifest_sha1":"x","files":[]})", "invalid type: null, expected struct Combination"},
      {R"({"combination":{"mc":"1","loader":"Forge"},"files":[]})", "missing field `manifest_sha1`"},
      {R"({"combination":{"mc":"1","loader":"Forge"},"manifest_sha1":"x","files":[{"path":"a"}]})",
       "missing field `sha1`"},
      {R"({"combination":{"mc":"1","loader":"Forge"},"manifest_sha1":"x","files":[],"files":[]})",
       "duplicate field `files`"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(parse_install_receipt(c.text)), c.error) << c.text;
  }
}

TEST(PatchEntry, ListOfTheMirror) {
  // The mirror's extra keys mcversion and date are skipped. The second build is in array form,
  // where the order is type, patch, filename.
  auto builds = parse_patch_entries(
      R"([{"type":"HD_U","patch":"J3","filename":"OptiFine_1.21.4_HD_U_J3.jar","mcversion":"1.21.4","date":"x"},)"
      R"(["HD_U","J4_pre1","preview_OptiFine_1.21.4_HD_U_J4_pre1.jar"]])");
  ASSERT_TRUE(builds) << builds.error().text();
  EXPECT_EQ(*builds, (std::vector<PatchEntry>{{"HD_U", "J3", "OptiFine_1.21.4_HD_U_J3.jar"},
                                              {"HD_U", "J4_pre1", "preview_OptiFine_1.21.4_HD_U_J4_pre1.jar"}}));
  // One incomplete build fails the whole list; there is no partial result.
  EXPECT_EQ(error_of(parse_patch_entries(R"([{"type":"HD_U","patch":"J3"}])")), "missing field `filename`");
  EXPECT_EQ(error_of(parse_patch_entries(R"({"type":"HD_U","patch":"J3","filename":"a.jar"})")),
            "invalid type: map, expected a sequence");
  // A valid list followed by other text is refused too, so a page that merely begins like JSON
  // isn't taken for an empty list.
  EXPECT_EQ(error_of(parse_patch_entries("[] <html>")), "trailing characters");
}

// The name is the game version, the loader in lower case and the loader version, joined by
// hyphens, with "none" when there is no loader version.
TEST(InstallReceiptName, BuiltFromPlainNamesOnly) {
  struct Case {
    Combination combination;
    const char* name;  // nullptr when refused
  };
  // Dots, underscores, hyphens and a plus sign pass inside a part. Slashes, backslashes, a colon,
  // "..", an empty part and a part of 101 characters are refused, in the game version or the
  // loader version, so the result stays a single file name. An empty loader version is not the
  // same as an absent one: the first is refused, the second becomes "none".
  const Case cases[] = {
      {{"1.21.4", Loader::Fabric, "0.16.10"}, "1.21.4-fabric-0.16.10.json"},
      {{"1.21.4", Loader::Vanilla, std::nullopt}, "1.21.4-vanilla-none.json"},
      {{"1.21.1", Loader::NeoForge, "21.1.77"}, "1.21.1-neoforge-21.1.77.json"},
      {{"1.20.1", Loader::Forge, "47.3.0"}, "1.20.1-forge-47.3.0.json"},
      {{"1.21.4", Loader::Quilt, "0.27.1-beta.1"}, "1.21.4-quilt-0.27.1-beta.1.json"},
      {{"1.21.4", Loader::OptiFine, "HD_U_J3"}, "1.21.4-optifine-HD_U_J3.json"},
      {{"25w02a", Loader::Fabric, "0.16.10+build.1"}, "25w02a-fabric-0.16.10+build.1.json"},
      {{"../1.21.4", Loader::Fabric, "0.16.10"}, nullptr},
      {{"1.21/4", Loader::Fabric, "0.16.10"}, nullptr},
      {{"..", Loader::Vanilla, std::nullopt}, nullptr},
      {{"", Loader::Vanilla, std::nullopt}, nullptr},
      {{"1.21.4", Loader::Fabric, "../../settings"}, nullptr},
      {{"1.21.4", Loader::Fabric, "0.16\\10"}, nullptr},
      {{"1.21.4", Loader::Fabric, "C:x"}, nullptr},
      {{"1.21.4", Loader::Fabric, ""}, nullptr},
      {{"1.21.4", Loader::Fabric, std::string(101, '1')}, nullptr},
  };
  for (const Case& c : cases) {
    auto name = install_receipt_name(c.combination);
    if (c.name) {
      ASSERT_TRUE(name) << c.name;
      EXPECT_EQ(*name, c.name);
    } else {
      // The name is dereferenced for the message just when the assertion fails, and in that case
      // it holds a value.
      ASSERT_FALSE(name) << *name;
      EXPECT_EQ(name.error().text(), "Geçersiz indirme yolu");
    }
  }
}

TEST(InstallReceiptName, PathInTheDataFolder) {
  const std::filesystem::path data_dir = "/data/#ZenvarLauncher";
  EXPECT_EQ(install_receipt_path(data_dir, {"1.21.4", Loader::Fabric, "0.16.10"}).value(),
            data_dir / "minecraft" / "installations" / "1.21.4-fabric-0.16.10.json");
  EXPECT_EQ(install_receipt_path(data_dir, {"1.21.4", Loader::Vanilla, std::nullopt}).value(),
            data_dir / "minecraft" / "installations" / "1.21.4-vanilla-none.json");
  // The refusal from the name step comes through with the same message, and no path is returned.
  EXPECT_EQ(install_receipt_path(data_dir, {"1.21.4", Loader::Fabric, "../x"}).error().text(),
            "Geçersiz indirme yolu");
}

}  // namespace
}  // namespace zenvar
