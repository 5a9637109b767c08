// The pure rules of the loaders: coordinates and paths, processor values, version orders and the
// merges of each loader's version document into the vanilla one.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/digest.h"
#include "loaders/fabric_merge.h"
#include "loaders/forge_merge.h"
#include "loaders/forge_processors.h"
#include "loaders/forge_versions.h"
#include "loaders/loader_list.h"
#include "loaders/optifine_install.h"
#include "support/temp_dir.h"
#include "synthetic_version.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::TempDir;

// Checks the rules that turn coordinates, processor values, version texts and loader documents
// into paths, keys, orders and merged documents, with no server involved. Most tests walk a table
// of inputs and expected texts, where a failure is compared by its error text in the same column
// as a success. The merge tests start from vanilla_document and one valid loader document, check
// the full result, then change that document one piece at a time to reach each error. Only the
// tests that need real files write them, into a temporary folder.
template <class T>
std::string text_or_error(const Result<T>& result) {
  // The prefix keeps an error apart from any path or value that a success could return.
  if (!result) return "error: " + result.error().text();
  // A MavenPath is shown as its path, a space and its key, so one expected string checks both; the
  // other results are already text.
  if constexpr (std::is_same_v<T, MavenPath>) {
    return result->relative_path + " " + result->dedup_key;
  } else {
    return *result;
  }
}

TEST(LoaderRules, MavenCoordinatesBecomeLibraryPaths) {
  // Dots in the group become folders, a fourth part becomes a suffix of the file name, and @
  // replaces the jar extension: a:b:1:c@txt gives a/b/1/b-1-c.txt. An empty part after a colon or
  // @ is an error, not a default.
  const std::pair<const char*, const char*> processor_cases[] = {
      {"a.b:c:1", "a/b/c/1/c-1.jar"},
      {"a.b:c:1:natives", "a/b/c/1/c-1-natives.jar"},
      {"a:b:1@zip", "a/b/1/b-1.zip"},
      {"a:b:1:c@txt", "a/b/1/b-1-c.txt"},
      {"a:b", "error: Maven koordinatı geçersiz: a:b"},
      {"a:b:c:d:e", "error: Maven koordinatı geçersiz: a:b:c:d:e"},
      {"a:b:1:", "error: Maven koordinatı geçersiz: a:b:1:: Fabric sürüm kimliği geçersiz."},
      {"a:b:..", "error: Maven koordinatı geçersiz: a:b:..: Fabric sürüm kimliği geçersiz."},
      {"a:b:1@", "error: Maven koordinatı geçersiz: a:b:1@: Fabric sürüm kimliği geçersiz."},
      {"a:b:1@z@p", "error: Maven koordinatı geçersiz: a:b:1@z@p: Fabric sürüm kimliği geçersiz."},
  };
  for (const auto& [coordinate, expected] : processor_cases) {
    EXPECT_EQ(text_or_error(maven_coordinate_path(coordinate)), expected) << coordinate;
  }
  // The key leaves the version out, so two versions of one library collide, and it keeps the
  // classifier, so a natives jar doesn't collide with the plain one. With no classifier it ends in
  // a colon, as in "a.b:c:".
  const std::pair<const char*, const char*> fabric_cases[] = {
      {"a.b:c:1.0", "a/b/c/1.0/c-1.0.jar a.b:c:"},
      {"a.b:c:1.0:natives-windows", "a/b/c/1.0/c-1.0-natives-windows.jar a.b:c:natives-windows"},
      {"a.b:c", "error: Fabric Maven koordinatı geçersiz."},
      {"a..b:c:1", "error: Fabric Maven koordinatı geçersiz."},
      {".a:c:1", "error: Fabric Maven koordinatı geçersiz."},
      {"a/b:c:1", "error: Fabric sürüm kimliği geçersiz."},
  };
  for (const auto& [coordinate, expected] : fabric_cases) {
    EXPECT_EQ(text_or_error(fabric_maven_path(coordinate)), expected) << coordinate;
  }
  // Gives keys of the same form from any text and never fails here: even an empty name yields
  // "::", so entries with odd names can still be compared in a merge.
  EXPECT_EQ(library_key("a:b:1"), "a:b:");
  EXPECT_EQ(library_key("a:b:2@zip"), "a:b:");
  EXPECT_EQ(library_key("a:b:1:natives"), "a:b:natives");
  EXPECT_EQ(library_key(""), "::");
}

TEST(LoaderRules, ProcessorValuesExpandFromTheDataMap) {
  const fs::path libraries = "/data/minecraft/libraries";
  const ProcessorData data{{"MINECRAFT_JAR", "/data/minecraft/versions/1.20.1/1.20.1.jar"}, {"ROOT", "/data/minecraft"},
                           {"VALUE", "{ROOT}"}};
  // Names in braces are replaced anywhere in the text, and unknown ones stay as written. A
  // bracketed coordinate becomes a library path only when it is the whole value, so "x[a.b:c:1]"
  // is left alone.
  const std::pair<const char*, const char*> cases[] = {
      {"{MINECRAFT_JAR}", "/data/minecraft/versions/1.20.1/1.20.1.jar"},
      {"--root={ROOT}/x", "--root=/data/minecraft/x"},
      {"{UNKNOWN}", "{UNKNOWN}"},
      {"{VALUE}", "{ROOT}"},  // inserted text is not searched again
      {"[a.b:c:1]", "/data/minecraft/libraries/a/b/c/1/c-1.jar"},
      {"x[a.b:c:1]", "x[a.b:c:1]"},
      {"{ {ROOT}", "{ /data/minecraft"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(expand_processor_value(text, libraries, data).value(), expected) << text;
  }

  // An entry is dropped when its list of sides lacks the client, and an empty list lacks it too.
  // An entry with no sides at all is kept.
  const json processors = json::parse(R"([{"sides":["server"]},{"sides":[]},{},{"sides":["client","server"]},
                                          {"sides":"client"}])");
  const auto kept = client_side_processors(processors);
  ASSERT_EQ(kept.size(), 3u);
  // Compares addresses: the result points into the parsed document, so that document has to
  // outlive it.
  EXPECT_EQ(kept[0], &processors[2]);
  EXPECT_EQ(kept[1], &processors[3]);
}

TEST(LoaderRules, ProcessorOutputsMatchTheirDigestsInEitherCase) {
  TempDir dir;
  testing::write_file(dir / "out.bin", "output");
  const std::string digest = hex_digest(DigestAlgorithm::Sha1, "output");
  std::string upper = digest;
  // Takes an unsigned char because toupper has undefined behaviour for negative values.
  std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // The digest stands in single quotes in the data map, and processor_outputs returns it without
  // them.
  const ProcessorData data{{"OUT", (dir / "out.bin").string()}, {"OUT_SHA", "'" + upper + "'"}};
  // The nested braces build an object, since the inner list is a pair that starts with a string:
  // {"outputs": {"{OUT}": "{OUT_SHA}"}}. Both the key and the value are then expanded from the
  // data map.
  const json processor = {{"outputs", {{"{OUT}", "{OUT_SHA}"}}}};
  const auto outputs = processor_outputs(processor, dir.path(), data).value();
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0].second, upper);
  EXPECT_TRUE(outputs_match(outputs));
  // A missing file counts as no match and not as an error, and a digest that is one digit short
  // doesn't match either.
  EXPECT_FALSE(outputs_match({{(dir / "missing.bin").string(), digest}}));
  EXPECT_FALSE(outputs_match({{(dir / "out.bin").string(), digest.substr(1)}}));
}

TEST(LoaderRules, AProcessorsMainClassIsTheFirstMainClassLineOfItsManifest) {
  TempDir dir;
  // The value is trimmed of spaces and of the carriage return, and the indented line after it
  // isn't joined on. The attribute name has to match in case, so "main-class" isn't found.
  const std::pair<const char*, const char*> cases[] = {
      {"Manifest-Version: 1.0\r\nMain-Class:  net.example.Tool \r\n Continued\r\n", "net.example.Tool"},
      {"main-class: net.example.Tool\n", "error: İşlemci giriş sınıfı bulunamadı"},
  };
  for (const auto& [manifest, expected] : cases) {
    testing::write_file(dir / "tool.jar", testing::make_zip({{"META-INF/MANIFEST.MF", manifest}}));
    EXPECT_EQ(text_or_error(processor_main_class(dir / "tool.jar")), expected);
  }
  // A jar without a manifest fails with a text of its own, distinct from a manifest that names no
  // main class.
  testing::write_file(dir / "tool.jar", testing::make_zip({{"a.class", "x"}}));
  EXPECT_EQ(text_or_error(processor_main_class(dir / "tool.jar")),
            "error: Kurulum programında META-INF/MANIFEST.MF yok: No such file");
}

TEST(LoaderRules, VersionTextsOrderByTheirNumbers) {
  // Each run of digits becomes one number and everything else only separates them, so "beta"
  // leaves no trace but its 5 does.
  EXPECT_EQ(version_number_key("0.26.0-beta.5"), (std::vector<std::uint64_t>{0, 26, 0, 5}));
  // The twenty-digit run is too large for 64 bits and is left out, neither clamped nor treated as
  // an error.
  EXPECT_EQ(version_number_key("1.99999999999999999999.3"), (std::vector<std::uint64_t>{1, 3}));
  std::vector<LoaderVersion> versions{{"0.26.0-beta.5", false}, {"47.9.2", true}, {"0.26.1", true},
                                      {"47.10.0", true}, {"0.27.0", true}};
  // Keys compare number by number: {47,10,0} beats {47,9,2}, and {0,26,0,5} falls below {0,26,1}
  // at the third number. The stable flag plays no part, as the beta's place comes from its numbers
  // alone.
  sort_newest_first(versions);
  std::vector<std::string> order;
  for (const LoaderVersion& version : versions) order.push_back(version.version);
  EXPECT_EQ(order, (std::vector<std::string>{"47.10.0", "47.9.2", "0.27.0", "0.26.1", "0.26.0-beta.5"}));

  // For 20 and 21 the first two numbers give the game version after "1.", and a zero second number
  // is dropped: 21.0.167 is for 1.21. For 26 the first three numbers are the game version itself,
  // again without a final zero.
  const std::pair<const char*, const char*> neoforge[] = {
      {"20.4.237", "1.20.4"}, {"21.0.167", "1.21"}, {"21.1.77-beta", "1.21.1"}, {"26.1.0.5", "26.1"},
      {"26.1.2.3", "26.1.2"}, {"19.0.1", ""},      {"25.1.0.1", ""},          {"21.x.1", ""}};
  for (const auto& [version, minecraft] : neoforge) {
    // An empty expected text stands for a version that maps to no game version.
    EXPECT_EQ(neoforge_game_version(version).value_or(""), minecraft) << version;
  }
  // The game version must match in full, so the entry for 1.20 isn't taken for 1.20.1.
  EXPECT_EQ(forge_metadata_versions("<metadata><version>1.20.1-47.2.0</version><version>1.20.1-47.1.0-pre1</version>"
                                    "<version>1.20-46.0.1</version><version>1.20.1-47.1.0",
                                    "1.20.1"),
            (std::vector<std::string>{"47.2.0", "47.1.0"}));
  EXPECT_EQ(write_loader_list(LoaderList{{{"0.16.10", true}}, "0.16.10"}),
            R"({"versions":[{"version":"0.16.10","stable":true}],"default_version":"0.16.10"})");
  // With no default the field is still written, as null, so a reader always finds both fields.
  EXPECT_EQ(write_loader_list(LoaderList{}), R"({"versions":[],"default_version":null})");
}

// Returns a new document at each call, so a test may change its copy. The libraries cover what a
// merge has to tell apart: a plain entry, one name with and without a classifier, and a name that
// isn't a coordinate.
json vanilla_document() {
  return json::parse(R"({"id":"1.20.1","mainClass":"net.minecraft.client.main.Main","assetIndex":{"id":"5"},
    "arguments":{"game":["a","b"],"jvm":["x"]},
    "libraries":[{"name":"g:a:1.0"},{"name":"g:b:1.0"},{"name":"g:b:1.0:natives-windows"},{"name":"not a coordinate"}]})");
}

TEST(LoaderRules, AFabricProfileLeadsTheMergedLibrariesAndExtendsTheArguments) {
  // The libraries hold one entry with a digest and size, one with neither, and a second g:a that
  // has to lose to the first.
  const json profile = json::parse(R"({"id":"fabric-loader-0.16.10-1.20.1","inheritsFrom":"1.20.1",
    "mainClass":"net.fabricmc.loader.launch.knot.KnotClient","arguments":{"jvm":["y"]},
    "libraries":[{"name":"g:a:2.0","url":"https://maven.fabricmc.net/","sha1":"ABCDEF0123456789ABCDEF0123456789ABCDEF01","size":5},
                 {"name":"g:b:2.0","url":"https://maven.fabricmc.net/"},
                 {"name":"g:a:3.0","url":"https://maven.fabricmc.net/"}]})");
  const json merged = merge_fabric_profile(fabric_service(), vanilla_document(), profile, "1.20.1").value();
  // The merged document takes the loader's id and drops inheritsFrom, since the vanilla content is
  // now part of it.
  EXPECT_EQ(merged["id"], "fabric-loader-0.16.10-1.20.1");
  EXPECT_FALSE(merged.contains("inheritsFrom"));
  // Loader arguments go after the vanilla ones, and a list the profile doesn't have stays as it
  // was.
  EXPECT_EQ(merged["arguments"]["jvm"], json::parse(R"(["x","y"])"));
  EXPECT_EQ(merged["arguments"]["game"], json::parse(R"(["a","b"])"));
  EXPECT_EQ(merged["assetIndex"]["id"], "5");
  // Loader entries lead and push out vanilla ones with the same key: g:a:1.0 and g:b:1.0 go, while
  // the natives entry stays because its key differs. Digests are lowered to small letters, a
  // missing digest becomes null and a missing size is left out.
  EXPECT_EQ(merged["libraries"], json::parse(R"([
    {"name":"g:a:2.0","zenvarlauncher_fabric":true,"downloads":{"artifact":{"path":"g/a/2.0/a-2.0.jar",
      "url":"https://maven.fabricmc.net/g/a/2.0/a-2.0.jar","sha1":"abcdef0123456789abcdef0123456789abcdef01",
      "size":5}}},
    {"name":"g:b:2.0","zenvarlauncher_fabric":true,"downloads":{"artifact":{"path":"g/b/2.0/b-2.0.jar",
      "url":"https://maven.fabricmc.net/g/b/2.0/b-2.0.jar","sha1":null}}},
    {"name":"g:b:1.0:natives-windows"},{"name":"not a coordinate"}])"));

  struct Case {
    const char* change;  // a JSON merge patch for the loader profile
    const char* error;
  };
  const Case cases[] = {
      {R"({"inheritsFrom":"1.20"})", "Fabric inheritsFrom sürümü vanilla ile eşleşmiyor."},
      {R"({"mainClass":null})", "Fabric mainClass eksik"},
      {R"({"mainClass":"org.quiltmc.loader.impl.launch.knot.KnotClient"})",
       "Fabric istemci giriş sınıfı desteklenmiyor."},
      {R"({"arguments":{"game":"x"}})", "Fabric argümanları geçersiz"},
      {R"({"libraries":[{"name":"g:a:1","url":"https://maven.fabricmc.net"}]})",
       "Fabric Maven adresi izin verilen alan adlarının dışında."},
      {R"({"libraries":[{"name":"g:a:1","url":"https://evil.example.org/"}]})",
       "Fabric Maven adresi izin verilen alan adlarının dışında."},
      {R"({"libraries":[{"name":"g:a:1","url":"https://maven.fabricmc.net/","sha1":null}]})",
       "Fabric SHA-1 özeti geçersiz"},
      {R"({"libraries":[{"name":"g:a:1","url":"https://maven.fabricmc.net/","sha1":"abc"}]})",
       "Fabric SHA-1 özeti geçersiz."},
  };
  for (const Case& c : cases) {
    json changed = profile;
    // In a merge patch a null inside an object removes the field, so "mainClass":null means
    // missing. A list is replaced whole, so the "sha1":null inside a library stays a real null and
    // is refused, unlike an absent digest.
    changed.merge_patch(json::parse(c.change));
    auto result = merge_fabric_profile(fabric_service(), vanilla_document(), changed, "1.20.1");
    // "merged" stands for a success that shouldn't happen and matches no expected error.
    EXPECT_EQ(result ? "merged" : result.error().text(), c.error) << c.change;
  }
  json no_arguments = vanilla_document();
  no_arguments.erase("arguments");
  EXPECT_EQ(merge_fabric_profile(fabric_service(), no_arguments, profile, "1.20.1").error().text(),
            "Vanilla argümanları eksik");
  // The entry class is checked against the service's own, so a Fabric profile fails under Quilt
  // although the rest of it is valid.
  EXPECT_EQ(merge_fabric_profile(quilt_service(), vanilla_document(), profile, "1.20.1").error().text(),
            "Quilt istemci giriş sınıfı desteklenmiyor.");
}

TEST(LoaderRules, AForgeVersionLeadsTheMergedLibrariesMarkedWithItsLoader) {
  // The main class contains a dollar sign, which is allowed, and the last two libraries have no
  // downloads, so their artifact has to be derived.
  const json loader = json::parse(R"({"id":"1.20.1-forge-47.2.0","inheritsFrom":"1.20.1","mainClass":"a.B$1",
    "arguments":{"jvm":["y"],"game":["c"]},
    "libraries":[{"name":"g:a:1","downloads":{"artifact":{"path":"g/a/1/a-1.jar","url":"https://maven.minecraftforge.net/g/a/1/a-1.jar","sha1":"s"}}},
                 {"name":"g:a:2"},
                 {"name":"g:c:1:extra"}]})");
  const json merged = merge_forge_version(Loader::Forge, vanilla_document(), loader, "1.20.1").value();
  // Unlike the Fabric merge, the vanilla id is kept and not the loader's.
  EXPECT_EQ(merged["id"], "1.20.1");
  EXPECT_EQ(merged["mainClass"], "a.B$1");
  EXPECT_EQ(merged["arguments"], json::parse(R"({"jvm":["x","y"],"game":["a","b","c"]})"));
  // The first g:a wins and g:a:2 is dropped. An entry without downloads gets a path made from its
  // coordinate and an empty address, and the vanilla g:b entries stay because the loader brings
  // none.
  EXPECT_EQ(merged["libraries"], json::parse(R"([
    {"name":"g:a:1","zenvarlauncher_loader":"forge","downloads":{"artifact":{"path":"g/a/1/a-1.jar",
      "url":"https://maven.minecraftforge.net/g/a/1/a-1.jar","sha1":"s"}}},
    {"name":"g:c:1:extra","zenvarlauncher_loader":"forge","downloads":{"artifact":{"path":"g/c/1/c-1-extra.jar","url":""}}},
    {"name":"g:b:1.0"},{"name":"g:b:1.0:natives-windows"},{"name":"not a coordinate"}])"));

  struct Case {
    const char* change;
    const char* error;
  };
  // A class name fails on an empty part, a trailing dot or a hyphen. The library cases cover an
  // address outside the allowed hosts and an entry with no name to report.
  const Case cases[] = {
      {R"({"inheritsFrom":"1.20"})", "Forge sürüm tanımı vanilla ile eşleşmiyor."},
      {R"({"mainClass":null})", "Yükleyici giriş sınıfı eksik"},
      {R"({"mainClass":"a..b"})", "Yükleyici giriş sınıfı geçersiz."},
      {R"({"mainClass":"a-b"})", "Yükleyici giriş sınıfı geçersiz."},
      {R"({"mainClass":"a."})", "Yükleyici giriş sınıfı geçersiz."},
      {R"({"libraries":null})", "Yükleyici kütüphaneleri eksik"},
      {R"({"libraries":[{"name":"g:a:1","downloads":{"artifact":{"url":"https://evil.example.org/a.jar"}}}]})",
       "Yükleyici kütüphanesi izin verilen adreste değil: g:a:1"},
      {R"({"libraries":[{"downloads":{}}]})", "Kütüphane adı eksik"},
  };
  for (const Case& c : cases) {
    json changed = loader;
    changed.merge_patch(json::parse(c.change));
    auto result = merge_forge_version(Loader::Forge, vanilla_document(), changed, "1.20.1");
    EXPECT_EQ(result ? "merged" : result.error().text(), c.error) << c.change;
  }
}

TEST(LoaderRules, AnOptiFineVersionAddsItsTweakerAndLibraries) {
  // The document has neither a main class nor arguments; the merge has to supply both itself.
  const json optifine = {
      {"id", "1.20.1-OptiFine_HD_U_I6"},
      {"inheritsFrom", "1.20.1"},
      {"libraries", {optifine_library_entry("optifine:OptiFine:1.20.1_HD_U_I6", "optifine/OptiFine/x.jar")}}};
  const json merged = merge_optifine_version(vanilla_document(), optifine, "1.20.1").value();
  EXPECT_EQ(merged["mainClass"], "net.minecraft.launchwrapper.Launch");
  // The tweaker arguments are added at the end of the vanilla game arguments, and the jvm list is
  // untouched.
  EXPECT_EQ(merged["arguments"]["game"], json::parse(R"(["a","b","--tweakClass","optifine.OptiFineTweaker"])"));
  EXPECT_EQ(merged["arguments"]["jvm"], json::parse(R"(["x"])"));
  // One OptiFine entry plus all four vanilla ones, since its key matches none of them.
  ASSERT_EQ(merged["libraries"].size(), 5u);
  EXPECT_EQ(merged["libraries"][0]["zenvarlauncher_loader"], "optifine");
  EXPECT_EQ(merged["libraries"][0]["downloads"]["artifact"]["sha1"], "");
  EXPECT_EQ(merge_optifine_version(vanilla_document(), optifine, "1.20").error().text(),
            "OptiFine sürüm tanımı vanilla ile eşleşmiyor.");
  json without_path = optifine;
  // The path is required here and isn't derived from the coordinate, as the Forge merge does for
  // an entry without downloads.
  without_path["libraries"][0]["downloads"]["artifact"].erase("path");
  EXPECT_EQ(merge_optifine_version(vanilla_document(), without_path, "1.20.1").error().text(),
            "OptiFine kütüphane yolu eksik");
}

}  // namespace
}  // namespace zenvar
