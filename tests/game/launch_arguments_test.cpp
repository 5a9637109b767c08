/*
 * Pins how a version's JSON description and a launch context become the argument list that starts
 * the game. The context supplies a table of placeholder values, the version's `jvm` and `game`
 * lists are expanded against that table under their rules, and the memory options, main class and
 * optional join target are added around them. The first tests check the assembled command line,
 * the later ones each step alone. Texts are compared exactly, error messages included, so a change
 * of wording or argument order shows up here. Paths under `/data` only serve as text.
 */
#include "game/launch_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::read_file_text;
using Args = std::vector<std::string>;

// Expected error texts, compared character by character with what the functions return. A reworded
// message has to be changed here as well.
constexpr const char* kMissingArguments = "Başlatma argümanları eksik";
constexpr const char* kInvalidArgument = "Geçersiz argüman";
constexpr const char* kInvalidArgumentText = "Geçersiz argüman metni";
constexpr const char* kUnsupported = "Bu sürümün başlatma argümanları henüz desteklenmiyor.";

json read_version(const fs::path& fixtures, const char* name) {
  return json::parse(read_file_text(fixtures / "game" / "versions" / name));
}

// Gives the tests one fully filled context. The version id goes into both the natives folder and
// the jar's path, so for 1.17.1 the second class path entry is
// `/data/minecraft/versions/1.17.1/1.17.1.jar`. Two entries are needed for the separator to appear
// in the joined text.
LaunchContext microsoft_context(const std::string& version_id) {
  const fs::path data = "/data";
  return LaunchContext{
      .session = {"Steve", "063369d4c98bb926ac9626115ecc4fad", "secret-token", "2535400000000000"},
      .microsoft_client_id = "client-id",
      .version_type = "release",
      .game_dir = data / "instances" / "profile",
      .assets_dir = data / "minecraft" / "assets",
      .natives_dir = data / "minecraft" / "versions" / version_id / "natives",
      .libraries_dir = data / "minecraft" / "libraries",
      .class_path = {data / "minecraft" / "libraries" / "a" / "a.jar",
                     data / "minecraft" / "versions" / version_id / (version_id + ".jar")},
      .memory_mb = 4096,
  };
}

// Gives a success a text of its own, so a case that should have failed shows up as a plain
// mismatch instead of reading an error that isn't there.
std::string error_of(const Result<Args>& result) { return result ? "(no error)" : result.error().text(); }

// The whole command line of the real version files on Linux: nothing that only Windows or
// macOS gets, no element gated on a feature (demo mode, custom resolution), in the fixed order.
TEST(GameCommandLine, RealVersionFilesExpandForLinux) {
  ZENVAR_REQUIRE_FIXTURES(fixtures);
  struct Case {
    const char* file;
    const char* id;
    const char* asset_index;
  };
  // The asset index differs from the version id (1.14 against 1.14.4), which proves that
  // `--assetIndex` is taken from the file's `assetIndex` and not from the id.
  for (const Case& c : {Case{"1.14.4.json", "1.14.4", "1.14"}, Case{"1.17.1.json", "1.17.1", "1.17"}}) {
    SCOPED_TRACE(c.file);
    const std::string id = c.id;
    const std::string version_dir = "/data/minecraft/versions/" + id;
    const auto command_line = game_command_line(read_version(fixtures, c.file), microsoft_context(id), std::nullopt);
    ASSERT_TRUE(command_line) << command_line.error().text();
    // Java reads everything after the main class as the program's own arguments, so the JVM
    // options and both memory options have to stand before it. `-Xmx` follows the context's 4096
    // MB, while `-Xms` is expected as 512 MB.
    const Args expected{
        "-Djava.library.path=" + version_dir + "/natives",
        "-Dminecraft.launcher.brand=ZenvarLauncher",
        "-Dminecraft.launcher.version=1.0.0",
        "-cp",
        "/data/minecraft/libraries/a/a.jar:" + version_dir + "/" + id + ".jar",
        "-Xms512M",
        "-Xmx4096M",
        "net.minecraft.client.main.Main",
        "--username", "Steve",
        "--version", id,
        "--gameDir", "/data/instances/profile",
        "--assetsDir", "/data/minecraft/assets",
        "--assetIndex", c.asset_index,
        "--uuid", "063369d4c98bb926ac9626115ecc4fad",
        "--accessToken", "secret-token",
        "--userType", "msa",
        "--versionType", "release",
    };
    // The lists are compared whole, so an extra, missing or moved argument fails, not just a wrong
    // value.
    EXPECT_EQ(*command_line, expected);
  }
}

TEST(GameCommandLine, OldSingleTextFormCannotBeLaunched) {
  ZENVAR_REQUIRE_FIXTURES(fixtures);
  const json version = read_version(fixtures, "1.7.10.json");
  // Makes sure the fixture really has the old form; without it the expected error could come from
  // a file that is incomplete in some other way.
  ASSERT_TRUE(version.contains("minecraftArguments"));
  EXPECT_EQ(error_of(game_command_line(version, microsoft_context("1.7.10"), std::nullopt)), kMissingArguments);
}

TEST(GameCommandLine, JoinTargetComesLastAndFollowsTheVersionsSupport) {
  ZENVAR_REQUIRE_FIXTURES(fixtures);
  // 1.17.1 predates quick play: the old options.
  const auto old_form = game_command_line(read_version(fixtures, "1.17.1.json"), microsoft_context("1.17.1"),
                                          JoinTarget{"play.example.org", 25565});
  ASSERT_TRUE(old_form) << old_form.error().text();
  // Six from the end takes in the version's own last pair and the four arguments of the join
  // target, which shows that the target follows the version's arguments directly.
  EXPECT_EQ(Args(old_form->end() - 6, old_form->end()),
            (Args{"--versionType", "release", "--server", "play.example.org", "--port", "25565"}));

  // A version that offers quick play behind a feature: the element itself is dropped (no
  // feature is set, its placeholder is never filled), the target still uses quick play.
  const json version = {
      {"id", "1.20.1"},
      {"mainClass", "net.minecraft.client.main.Main"},
      {"assetIndex", {{"id", "5"}}},
      {"arguments",
       {{"jvm", json::array({"-cp", "${classpath}"})},
        {"game", json::array({"--username", "${auth_player_name}",
                              {{"rules", json::array({{{"action", "allow"},
                                                       {"features", {{"is_quick_play_multiplayer", true}}}}})},
                               {"value", json::array({"--quickPlayMultiplayer", "${quickPlayMultiplayer}"})}}})}}}};
  const auto quick = game_command_line(version, microsoft_context("1.20.1"), JoinTarget{"play.example.org", 25565});
  ASSERT_TRUE(quick) << quick.error().text();
  // Skips the five arguments before the game's own: `-cp`, its value, `-Xms`, `-Xmx` and the main
  // class. The option appears once, with the real address, so it comes from the target and not
  // from the gated element.
  EXPECT_EQ(Args(quick->begin() + 5, quick->end()),
            (Args{"--username", "Steve", "--quickPlayMultiplayer", "play.example.org:25565"}));
}

// Most versions here have more than one fault, and the reported one shows which step runs first:
// id and asset index, then the JVM list, then the main class, then the game list.
TEST(GameCommandLine, ErrorsComeInTheOrderTheLineIsBuilt) {
  const json good_jvm = json::array({"-cp", "${classpath}"});
  const json bad_jvm = json::array({"${unknown}"});
  const json good_game = json::array({"--username", "${auth_player_name}"});
  struct Case {
    json version;
    const char* error;
  };
  // The first case lacks an id and has a bad JVM list, yet the id is reported. A missing asset
  // index gives the same message as a missing id. The third lacks a main class too, but its JVM
  // list fails earlier; the fourth has a good JVM list, so the main class is reported before the
  // malformed game list. A main class that is not text counts as missing, and so do the lists when
  // `arguments` is not an object.
  const Case cases[] = {
      {{{"mainClass", "M"}, {"assetIndex", {{"id", "5"}}}, {"arguments", {{"jvm", bad_jvm}}}},
       "Minecraft tanımında id eksik"},
      {{{"id", "x"}, {"mainClass", "M"}, {"arguments", {{"jvm", good_jvm}, {"game", good_game}}}},
       "Minecraft tanımında id eksik"},
      {{{"id", "x"}, {"assetIndex", {{"id", "5"}}}, {"arguments", {{"jvm", bad_jvm}, {"game", 3}}}}, kUnsupported},
      {{{"id", "x"}, {"assetIndex", {{"id", "5"}}}, {"arguments", {{"jvm", good_jvm}, {"game", 3}}}},
       "Minecraft tanımında mainClass eksik"},
      {{{"id", "x"}, {"mainClass", 7}, {"assetIndex", {{"id", "5"}}}, {"arguments", {{"jvm", good_jvm}}}},
       "Minecraft tanımında mainClass eksik"},
      {{{"id", "x"}, {"mainClass", "M"}, {"assetIndex", {{"id", "5"}}}, {"arguments", {{"jvm", good_jvm}}}},
       kMissingArguments},
      {{{"id", "x"}, {"mainClass", "M"}, {"assetIndex", {{"id", "5"}}}, {"arguments", "text"}}, kMissingArguments},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version.dump());
    EXPECT_EQ(error_of(game_command_line(c.version, microsoft_context("x"), std::nullopt)), c.error);
  }
}

TEST(PlaceholderTable, HoldsTheEighteenValuesOfALocalAccount) {
  LaunchContext context = microsoft_context("1.17.1");
  // A local account has the token "0" and no xuid. The user type in the table is still `msa`, as
  // for a Microsoft session.
  context.session = {"Builder42", "ceab6783922539488505bd1506165a59", "0", ""};
  context.microsoft_client_id = "";
  context.version_type = "snapshot";
  const json version = {{"id", "1.17.1"}, {"assetIndex", {{"id", "1.17"}}}};
  const auto table = placeholder_table(version, context);
  ASSERT_TRUE(table) << table.error().text();
  // Empty values keep their entries. If `clientid` or `auth_xuid` were left out instead, a version
  // that uses them would keep an unfilled placeholder, which `build_arguments` refuses.
  const PlaceholderTable expected{
      {"auth_player_name", "Builder42"},
      {"auth_uuid", "ceab6783922539488505bd1506165a59"},
      {"auth_access_token", "0"},
      {"auth_xuid", ""},
      {"clientid", ""},
      {"user_type", "msa"},
      {"version_name", "1.17.1"},
      {"version_type", "snapshot"},
      {"game_directory", "/data/instances/profile"},
      {"assets_root", "/data/minecraft/assets"},
      {"assets_index_name", "1.17"},
      {"natives_directory", "/data/minecraft/versions/1.17.1/natives"},
      {"launcher_name", "ZenvarLauncher"},
      {"launcher_version", "1.0.0"},
      {"classpath", "/data/minecraft/libraries/a/a.jar:/data/minecraft/versions/1.17.1/1.17.1.jar"},
      {"classpath_separator", ":"},
      {"library_directory", "/data/minecraft/libraries"},
      {"user_properties", "{}"},
  };
  EXPECT_EQ(*table, expected);
}

TEST(PlaceholderTable, RefusesPathsThatCannotBeWrittenAsArguments) {
  const json version = {{"id", "1.17.1"}, {"assetIndex", {{"id", "1.17"}}}};

  LaunchContext with_colon = microsoft_context("1.17.1");
  // Inserted between two good entries, so the check has to look past the first one, and the
  // message must name the entry at fault. Java on Linux splits the class path at colons and would
  // read this path as `/data/odd` and `name/b.jar`.
  with_colon.class_path.insert(with_colon.class_path.begin() + 1, "/data/odd:name/b.jar");
  const auto refused = placeholder_table(version, with_colon);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "Sınıf yolu girdisi ':' karakteri içeremez: /data/odd:name/b.jar");

  LaunchContext not_utf8 = microsoft_context("1.17.1");
  // The byte 0xFF never occurs in valid UTF-8, but a Linux file name may contain it, so such a
  // path can exist and still have no text form.
  not_utf8.game_dir = "/data/instances/\xff";
  const auto bad_name = placeholder_table(version, not_utf8);
  ASSERT_FALSE(bad_name);
  EXPECT_EQ(bad_name.error().text(), "Dosya yolu geçerli UTF-8 metni değil");
}

// Spaces and semicolons pass through without quoting, since only the colon separates entries on
// Linux. A Windows drive path is refused for its colon, and an empty list gives empty text.
TEST(ClassPathText, JoinsEntriesWithColons) {
  EXPECT_EQ(class_path_text({}).value(), "");
  EXPECT_EQ(class_path_text({"/a b/x.jar"}).value(), "/a b/x.jar");
  EXPECT_EQ(class_path_text({"/l/x.jar", "/l/y;z.jar", "/v/c.jar"}).value(), "/l/x.jar:/l/y;z.jar:/v/c.jar");
  EXPECT_FALSE(class_path_text({"/l/x.jar", "C:/y.jar"}));
}

TEST(BuildArguments, ExpandsElementsUnderTheirRules) {
  const PlaceholderTable table{{"natives_directory", "/n"}, {"launcher_name", "ZenvarLauncher"}};
  // Rule lists are made with `json::array` because braces alone would turn a list of pairs that
  // start with a text into an object, and rules in that form are treated differently, as a case
  // below shows.
  const json allow_all = json::array({{{"action", "allow"}}});
  const json only_osx = json::array({{{"action", "allow"}, {"os", {{"name", "osx"}}}}});
  const json only_linux = json::array({{{"action", "allow"}, {"os", {{"name", "linux"}}}}});
  const json needs_feature = json::array({{{"action", "allow"}, {"features", {{"has_custom_resolution", true}}}}});
  struct Case {
    json list;
    Args expected;
  };
  // Plain texts give one argument each; an object gives one for a text value and as many as its
  // list holds, which may be none. Only a complete `${name}` is replaced: in
  // `$${natives_directory}` the first dollar sign stays and the result is `$/n`, while a lone `$`
  // or a name in bare braces is left alone.
  const Case cases[] = {
      {json::array(), {}},
      {json::array({"-Djava.library.path=${natives_directory}/lib"}), {"-Djava.library.path=/n/lib"}},
      {json::array({"${natives_directory}:${natives_directory}", "plain"}), {"/n:/n", "plain"}},
      {json::array({"$${natives_directory}", "$", "{natives_directory}"}), {"$/n", "$", "{natives_directory}"}},
      {json::array({{{"value", "--a"}}, {{"rules", allow_all}, {"value", json::array({"--b", "${launcher_name}"})}}}),
       {"--a", "--b", "ZenvarLauncher"}},
      {json::array({{{"rules", only_linux}, {"value", "--linux"}}, {{"rules", only_osx}, {"value", "--osx"}}}),
       {"--linux"}},
      // A dropped element's value is never looked at, not even when it is malformed.
      {json::array({{{"rules", only_osx}, {"value", 5}}, {{"rules", needs_feature}}}), {}},
      {json::array({{{"rules", needs_feature}, {"value", "--width"}}, {{"value", "--height"}}}), {"--height"}},
      // Rules that are not a list restrict nothing.
      {json::array({{{"rules", {{"action", "disallow"}}}, {"value", "--kept"}}}), {"--kept"}},
      {json::array({{{"value", json::array()}}, "--after"}), {"--after"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list.dump());
    const auto expanded = build_arguments(&c.list, table);
    ASSERT_TRUE(expanded) << expanded.error().text();
    EXPECT_EQ(*expanded, c.expected);
  }
}

TEST(BuildArguments, RefusesWhatItCannotExpand) {
  const PlaceholderTable table{{"natives_directory", "/n"}};
  struct Case {
    json list;
    const char* error;
  };
  // The first case is a JSON null, not a null pointer. An element that applies must have a text or
  // a list as its value, so a missing value is an error here although a dropped element may lack
  // one. A non-text inside a value list gets the message of `validate_argument_text`. Any `${`
  // left after replacement is refused, whether its name is unknown or its brace is never closed.
  const Case cases[] = {
      {nullptr, kMissingArguments},
      {json::object(), kMissingArguments},
      {"--text", kMissingArguments},
      {json::array({"ok", 5}), kInvalidArgument},
      {json::array({{{"value", nullptr}}}), kInvalidArgument},
      {json::array({{{"value", 5}}}), kInvalidArgument},
      {json::array({{{"value", {{"a", "b"}}}}}), kInvalidArgument},
      {json::array({{{"rules", json::array({{{"action", "allow"}}})}}}), kInvalidArgument},
      {json::array({{{"value", json::array({"text", 1})}}}), kInvalidArgumentText},
      {json::array({"${resolution_width}"}), kUnsupported},
      {json::array({"ok", "${natives_directory"}), kUnsupported},
      {json::array({"${natives_directory}${"}), kUnsupported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list.dump());
    EXPECT_EQ(error_of(build_arguments(&c.list, table)), c.error);
  }
  // A null pointer stands for a list that the version does not have, and gives the same error as
  // one of the wrong type.
  EXPECT_EQ(error_of(build_arguments(nullptr, table)), kMissingArguments);
}

// Values are inserted once and never scanned again, whichever order the table is walked in:
// a setting that holds a placeholder cannot pull the access token (or anything else) into an
// argument; the argument is refused instead.
TEST(BuildArguments, InsertedValuesAreNeverExpandedAgain) {
  const json token_list = json::array({"--clientId", "${clientid}", "--accessToken", "${auth_access_token}"});
  const PlaceholderTable pulls_token{{"clientid", "${auth_access_token}"}, {"auth_access_token", "secret-token"}};
  // `${clientid}` becomes the text `${auth_access_token}` and stays that way, so the leftover
  // check refuses it. A second scan would have put the token after `--clientId` and succeeded.
  EXPECT_EQ(error_of(build_arguments(&token_list, pulls_token)), kUnsupported);

  const json pair = json::array({"${a}", "${b}"});
  // Both directions are needed. Replacing `a` and then `b` over the whole text would turn `${a}`
  // into `${b}` and then `B`, hiding the fault in this case; the next line catches the reverse
  // order.
  EXPECT_EQ(error_of(build_arguments(&pair, {{"a", "${b}"}, {"b", "B"}})), kUnsupported);
  EXPECT_EQ(error_of(build_arguments(&pair, {{"a", "A"}, {"b", "${a}"}})), kUnsupported);

  // A folder whose name holds "${" is refused like any other leftover.
  const json folder = json::array({"--gameDir", "${game_directory}"});
  EXPECT_EQ(error_of(build_arguments(&folder, {{"game_directory", "/home/x/${HOME}"}})), kUnsupported);
}

// Empty texts are kept as arguments of their own, and order is preserved. One entry that is not
// text refuses the whole list; a nested list is not flattened.
TEST(ValidateArgumentText, GivesTheTextsOrTheFirstFault) {
  EXPECT_EQ(validate_argument_text(json::array({"a", "", "b"})).value(), (Args{"a", "", "b"}));
  EXPECT_EQ(validate_argument_text(json::array()).value(), Args{});
  const auto refused = validate_argument_text(json::array({"a", json::array({"b"})}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), kInvalidArgumentText);
}

TEST(QuickPlayArguments, UsesQuickPlayOnlyWhenTheGameListMentionsIt) {
  // The option sits inside an element whose feature rule is not met. It still counts as a mention,
  // because the question is whether the version knows quick play, not whether the element would be
  // kept.
  const json quick_play = json::array({"--username", {{"rules", json::array({{{"action", "allow"},
                                                                              {"features", {{"x", true}}}}})},
                                                      {"value", json::array({"--quickPlayMultiplayer", "${q}"})}}});
  const json older = json::array({"--username", "${auth_player_name}"});
  struct Case {
    const json* list;
    JoinTarget target;
    Args expected;
  };
  // Quick play joins host and port into one argument, while the older form gives the port its own
  // option. Only an absent port is left out: port 0 is still written, as `:0`. Without a game list
  // the older form is used.
  const Case cases[] = {
      {&quick_play, {"mc.example.org", 25565}, {"--quickPlayMultiplayer", "mc.example.org:25565"}},
      {&quick_play, {"mc.example.org", std::nullopt}, {"--quickPlayMultiplayer", "mc.example.org"}},
      {&quick_play, {"mc.example.org", 0}, {"--quickPlayMultiplayer", "mc.example.org:0"}},
      {&older, {"mc.example.org", 25565}, {"--server", "mc.example.org", "--port", "25565"}},
      {&older, {"mc.example.org", std::nullopt}, {"--server", "mc.example.org"}},
      {nullptr, {"mc.example.org", 65535}, {"--server", "mc.example.org", "--port", "65535"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quick_play_arguments(c.list, c.target), c.expected);
  }
}

TEST(MaxMemoryArgument, ClampsToTheAllowedRange) {
  // Values are held between 1024 and 32768 MB, both limits included: 512 rises to 1024 and 65536
  // falls to 32768. Zero gets the minimum rather than meaning "no limit", and the largest 32-bit
  // value checks that nothing wraps around.
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0, "-Xmx1024M"},    {512, "-Xmx1024M"},     {1024, "-Xmx1024M"},     {4096, "-Xmx4096M"},
      {32768, "-Xmx32768M"}, {65536, "-Xmx32768M"}, {4294967295u, "-Xmx32768M"},
  };
  for (const auto& [memory, expected] : cases) EXPECT_EQ(max_memory_argument(memory), expected) << memory;
}

}  // namespace
}  // namespace zenvar
