/*
 * Pins down the rules that sort, filter and look up lists of mod files, installed mods, servers
 * and loader builds. Small builder functions fill in just the fields a rule reads and leave the
 * others at their defaults; a test passes such records to the function under test and compares the
 * result, often cut down to ids so that a failure prints short lists. Wider rules are tabled as
 * local Case rows and run in a loop, with the row's label or input in the failure message. The
 * tests share no mutable state, so their order does not matter.
 */
#include "game/list_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zenvar {
namespace {

// Works for records whose id is a string. CfFile has a numeric id and InstalledModEntry keeps its
// own in project_id, so those two have helpers of their own below.
template <class T>
std::vector<std::string> ids_of(const std::vector<T>& items) {
  std::vector<std::string> ids;
  for (const auto& item : items) ids.push_back(item.id);
  return ids;
}

ModrinthVersion modrinth_version(std::string id, std::string type, std::string date) {
  ModrinthVersion version;
  version.id = std::move(id);
  version.version_type = std::move(type);
  version.date_published = std::move(date);
  return version;
}

// --- sort_versions_by_type ---

TEST(SortVersionsByType, RanksTypesThenNewestFirst) {
  // The 2022 beta must come before the 2024 alpha, which shows that type outranks date; dates
  // decide only inside one rank. "Release" and "release " rank with the unknown types, so a type
  // has to match in case and length.
  std::vector<ModrinthVersion> versions{
      modrinth_version("alpha", "alpha", "2024-06-01T00:00:00Z"),
      modrinth_version("unknown", "snapshot", "2024-07-01T00:00:00Z"),
      modrinth_version("release-old", "release", "2023-01-15T10:00:00.000Z"),
      modrinth_version("beta", "beta", "2022-01-01T00:00:00Z"),
      modrinth_version("capital", "Release", "2025-01-01T00:00:00Z"),
      modrinth_version("blank", "release ", "2025-01-01T00:00:00Z"),
      modrinth_version("empty", "", "2025-01-01T00:00:00Z"),
      modrinth_version("release-new", "release", "2024-03-02T08:30:00.000Z"),
  };
  sort_versions_by_type(versions);
  // The unknown types keep their input order among themselves: their dates are equal except
  // "unknown", which is older.
  EXPECT_EQ(ids_of(versions), (std::vector<std::string>{"release-new", "release-old", "beta", "alpha", "capital",
                                                         "blank", "empty", "unknown"}));
}

// Dates are ordered as plain text, newest first, and equal dates within one type keep their input
// order. The two betas stand between releases in the input, so the sort has to move records past
// them without swapping the twins.
TEST(SortVersionsByType, ComparesDatesAsBytesAndIsStable) {
  std::vector<ModrinthVersion> versions{
      modrinth_version("date-only", "release", "2024-05-01"),
      modrinth_version("first-twin", "beta", "2024-05-01T12:00:00Z"),
      modrinth_version("with-time", "release", "2024-05-01T12:00:00Z"),
      modrinth_version("second-twin", "beta", "2024-05-01T12:00:00Z"),
      // A byte above 0x7F is larger than every ASCII byte.
      modrinth_version("high-byte", "release", "2024-05-01\xC3\xA7"),
      // Not parsed: a later instant written with an offset is just a smaller text.
      modrinth_version("offset", "release", "2024-05-01 23:00:00+03:00"),
  };
  sort_versions_by_type(versions);
  // The four release dates share the ten bytes "2024-05-01", so the eleventh decides: 0xC3, then
  // 'T' (0x54), then a space (0x20), then no byte at all. Bytes must be compared as unsigned:
  // where char is signed, 0xC3 would turn negative and "high-byte" would fall behind "offset".
  EXPECT_EQ(ids_of(versions), (std::vector<std::string>{"high-byte", "with-time", "offset", "date-only",
                                                         "first-twin", "second-twin"}));
}

TEST(SortVersionsByType, ShortListsComeBackUnchanged) {
  std::vector<ModrinthVersion> none;
  sort_versions_by_type(none);
  EXPECT_TRUE(none.empty());

  // An unknown type with an empty date is still a valid record: sorting ranks it but does not drop
  // it.
  std::vector<ModrinthVersion> one{modrinth_version("only", "weird", "")};
  sort_versions_by_type(one);
  EXPECT_EQ(ids_of(one), std::vector<std::string>{"only"});
}

// --- filter_curseforge_files ---

CfFile cf_file(std::uint32_t id, std::uint32_t mod_id, std::vector<std::string> game_versions,
               bool available = true) {
  CfFile file;
  file.id = id;
  file.mod_id = mod_id;
  file.game_versions = std::move(game_versions);
  file.is_available = available;
  return file;
}

std::vector<std::uint32_t> file_ids(const std::vector<CfFile>& files) {
  std::vector<std::uint32_t> ids;
  for (const auto& file : files) ids.push_back(file.id);
  return ids;
}

TEST(CurseForgeLoaderNames, FollowsTheLoader) {
  // Copies the names into a vector, because a span has no == for EXPECT_EQ to use. The order of
  // the names is compared too.
  auto names = [](Loader loader) {
    auto span = curseforge_loader_names(loader);
    return std::vector<std::string_view>(span.begin(), span.end());
  };
  EXPECT_EQ(names(Loader::Fabric), (std::vector<std::string_view>{"fabric"}));
  // Quilt also accepts files marked for Fabric, but not the other way round; the "fabric refuses
  // quilt" row of the next test holds the second half.
  EXPECT_EQ(names(Loader::Quilt), (std::vector<std::string_view>{"quilt", "fabric"}));
  EXPECT_EQ(names(Loader::NeoForge), (std::vector<std::string_view>{"neoforge"}));
  EXPECT_EQ(names(Loader::Forge), (std::vector<std::string_view>{"forge"}));
  // An empty list does not mean that no file fits: filter_curseforge_files then skips the loader
  // check and goes by the game version alone.
  EXPECT_TRUE(names(Loader::Vanilla).empty());
  EXPECT_TRUE(names(Loader::OptiFine).empty());
}

// Game versions and loader names sit in one list, in either order, yet follow different rules. A
// game version must be equal byte for byte, so "24W14A" does not serve "24w14a"; a loader name may
// differ in case, so "FABRIC" passes, but must match whole, so "Fabric " with its trailing space
// does not.
TEST(FilterCurseForgeFiles, KeepsFilesThatFitTheProfile) {
  constexpr std::uint32_t kProject = 238222;
  struct Case {
    const char* label;
    CfFile file;
    Loader loader;  // Vanilla stands for a content request: no loader names
    std::string game_version;
    bool kept;
  };
  const Case cases[] = {
      {"fits", cf_file(1, kProject, {"1.20.1", "Fabric"}), Loader::Fabric, "1.20.1", true},
      {"not available", cf_file(2, kProject, {"1.20.1", "Fabric"}, false), Loader::Fabric, "1.20.1", false},
      {"another project", cf_file(3, 1, {"1.20.1", "Fabric"}), Loader::Fabric, "1.20.1", false},
      {"game version in other case", cf_file(4, kProject, {"24W14A", "Fabric"}), Loader::Fabric, "24w14a", false},
      {"game version with a suffix", cf_file(5, kProject, {"1.20.1-Snapshot", "Fabric"}), Loader::Fabric, "1.20.1",
       false},
      {"quilt takes fabric in capitals", cf_file(6, kProject, {"1.20.1", "FABRIC"}), Loader::Quilt, "1.20.1", true},
      {"quilt takes quilt", cf_file(7, kProject, {"Quilt", "1.20.1"}), Loader::Quilt, "1.20.1", true},
      {"forge refuses neoforge", cf_file(8, kProject, {"1.20.1", "NeoForge"}), Loader::Forge, "1.20.1", false},
      {"fabric refuses quilt", cf_file(9, kProject, {"1.20.1", "Quilt"}), Loader::Fabric, "1.20.1", false},
      {"loader name must match whole", cf_file(10, kProject, {"1.20.1", "Fabric "}), Loader::Fabric, "1.20.1",
       false},
      {"no names: game version alone", cf_file(11, kProject, {"1.20.1"}), Loader::Vanilla, "1.20.1", true},
      {"no names: missing game version", cf_file(12, kProject, {"1.20", "Forge"}), Loader::Vanilla, "1.20.1",
       false},
  };
  for (const auto& c : cases) {
    // Each row filters a list of one file, so the size of the result, 1 or 0, says whether the
    // file was kept.
    auto kept = filter_curseforge_files({c.file}, kProject, c.game_version, curseforge_loader_names(c.loader));
    EXPECT_EQ(kept.size(), c.kept ? 1U : 0U) << c.label;
  }
}

TEST(FilterCurseForgeFiles, KeepsInputOrderAndRecordsUnchanged) {
  // The ids run 3, 1, 2 so that a result sorted by id would be noticed. File 1 is for Fabric and
  // drops out, which leaves 3 and 2.
  std::vector<CfFile> files{cf_file(3, 7, {"Forge", "1.20.1"}), cf_file(1, 7, {"1.20.1", "Fabric"}),
                            cf_file(2, 7, {"1.20.1", "forge"})};
  files[2].display_name = "Sodium 0.5";
  // Copied before the list is moved into the call, because files must not be read after that. The
  // display name makes the comparison below cover a field that the filter has no use for.
  const CfFile expected_last = files[2];
  auto kept = filter_curseforge_files(std::move(files), 7, "1.20.1", curseforge_loader_names(Loader::Forge));
  EXPECT_EQ(file_ids(kept), (std::vector<std::uint32_t>{3, 2}));
  EXPECT_EQ(kept.back(), expected_last);
}

// --- select_removal_entries ---

InstalledModEntry mod(std::string id, bool user_selected, std::vector<std::string> requires_ = {}) {
  InstalledModEntry entry;
  entry.project_id = std::move(id);
  entry.user_selected = user_selected;
  entry.requires_ = std::move(requires_);
  return entry;
}

std::vector<std::string> project_ids(const std::vector<InstalledModEntry>& entries) {
  std::vector<std::string> ids;
  for (const auto& entry : entries) ids.push_back(entry.project_id);
  return ids;
}

TEST(SelectRemovalEntries, TakesTheTargetWithWhatOnlyItNeeded) {
  // target needs shared (also needed by chosen), own (needs deep), picked (chosen by the user).
  std::vector<InstalledModEntry> manifest{
      mod("shared", false),
      mod("target", true, {"shared", "own", "picked"}),
      mod("unrelated", false),
      mod("deep", false),
      mod("picked", true),
      mod("chosen", true, {"shared"}),
      mod("own", false, {"deep"}),
  };
  // What the caller derives from the manifest through `requires`.
  const std::set<std::string> needed_by_target{"target", "shared", "own", "picked", "deep"};
  // "shared" and "picked" are in both sets, the first through "chosen" and the second because the
  // user selected it, so both must stay.
  const std::set<std::string> still_needed{"unrelated", "picked", "chosen", "shared"};

  auto removed = select_removal_entries(std::move(manifest), "target", needed_by_target, still_needed);
  // Taking still_needed away from needed_by_target leaves target, own and deep. The result follows
  // the manifest, not the order of dependency, so "deep" comes before "own" although "own" is what
  // requires it.
  EXPECT_EQ(project_ids(removed), (std::vector<std::string>{"target", "deep", "own"}));
}

TEST(SelectRemovalEntries, TheTargetAlwaysGoes) {
  // An automatically installed target that a chosen mod still requires is removed all the same,
  // and its id is compared byte for byte.
  std::vector<InstalledModEntry> manifest{mod("Lib", false), mod("lib", false), mod("app", true, {"lib"})};
  // "lib" is in both sets, so the rule for dependencies would keep it; being the target overrides
  // that. "Lib" differs only in case and stays.
  auto removed = select_removal_entries(std::move(manifest), "lib", {"lib"}, {"app", "lib"});
  EXPECT_EQ(project_ids(removed), std::vector<std::string>{"lib"});
}

// --- split_server_address and find_server_by_address ---

TEST(SplitServerAddress, SplitsAtTheLastColon) {
  struct Case {
    const char* text;
    // A missing port is std::nullopt, which is distinct from port 0: the row ":0" expects a real
    // zero.
    ServerAddress expected;
  };
  // A port is digits with at most one leading plus and a value up to 65535; leading zeros are
  // harmless, so "0025565" gives 25565. A bad port is dropped along with its colon while the host
  // is kept: "play.example.net:80x" gives the bare host. Text with several colons and no closing
  // bracket is taken whole as a host, as in "::1", "a:b:1" and "[::1", since its last colon may
  // belong to an IPv6 address. A bracketed host loses its brackets, with or without a port.
  const Case cases[] = {
      {"play.example.net", {"play.example.net", std::nullopt}},
      {"play.example.net:25566", {"play.example.net", 25566}},
      {"play.example.net:+80", {"play.example.net", 80}},
      {"play.example.net:0", {"play.example.net", 0}},
      {"play.example.net:65535", {"play.example.net", 65535}},
      {"play.example.net:0025565", {"play.example.net", 25565}},
      {"play.example.net:65536", {"play.example.net", std::nullopt}},
      {"play.example.net:99999999999999999999999", {"play.example.net", std::nullopt}},
      {"play.example.net:", {"play.example.net", std::nullopt}},
      {"play.example.net:+", {"play.example.net", std::nullopt}},
      {"play.example.net:-1", {"play.example.net", std::nullopt}},
      {"play.example.net:++1", {"play.example.net", std::nullopt}},
      {"play.example.net: 80", {"play.example.net", std::nullopt}},
      {"play.example.net:80x", {"play.example.net", std::nullopt}},
      {":25565", {"", 25565}},
      {"[::1]:25565", {"::1", 25565}},
      {"[2001:db8::7]", {"2001:db8::7", std::nullopt}},
      {"[::1]:x", {"::1", std::nullopt}},
      {"[::1", {"[::1", std::nullopt}},
      {"::1", {"::1", std::nullopt}},
      {"a:b:1", {"a:b:1", std::nullopt}},
      {"", {"", std::nullopt}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(split_server_address(c.text), c.expected) << c.text;
  }
}

Server server(std::string id, std::string address, std::optional<std::uint16_t> port = std::nullopt) {
  Server entry;
  entry.id = std::move(id);
  // Reads entry.id, not the parameter, whose text was moved away on the line before.
  entry.name = "Name of " + entry.id;
  entry.address = std::move(address);
  entry.port = port;
  return entry;
}

TEST(FindServerByAddress, MatchesHostAndPort) {
  // Two records share the host mc.example.org and differ in port, and two are equal in both, so
  // the rows can tell a port match from a first match. The turkish address is cut into several
  // literals because a hex escape swallows all hex digits after it: in "\x87ar" the 'a' would
  // become part of the number.
  const std::vector<Server> servers{
      server("one", "Play.Example.net"),
      server("two", "mc.example.org", 25566),
      server("three", "mc.example.org"),
      server("four", "dup.example.com"),
      server("five", "dup.example.com"),
      server("turkish", "\xC3\x87" "ar\xC5\x9F" "i.example"),  // "Çarşi.example"
  };
  struct Case {
    const char* host;
    std::optional<std::uint16_t> port;
    const char* expected;  // nullptr: none
  };
  // A record without a port counts as 25565, so asking for 25565 finds "one" and passes over "two"
  // to reach "three". A query without a port takes the first record with that host, whatever its
  // port, hence "two" and "four". Hosts are not trimmed: a leading space or a trailing dot makes
  // another host.
  const Case cases[] = {
      {"play.example.NET", std::nullopt, "one"},
      {"play.example.net", 25565, "one"},
      {"play.example.net", 25566, nullptr},
      {"mc.example.org", std::nullopt, "two"},
      {"mc.example.org", 25566, "two"},
      {"mc.example.org", 25565, "three"},
      {"dup.example.com", std::nullopt, "four"},
      {" play.example.net", std::nullopt, nullptr},
      {"play.example.net.", std::nullopt, nullptr},
      {"\xC3\xA7" "ar\xC5\x9F" "i.example", std::nullopt, nullptr},  // only ASCII letters fold
      {"\xC3\x87" "AR\xC5\x9F" "I.EXAMPLE", std::nullopt, "turkish"},
      {"unknown.example", std::nullopt, nullptr},
  };
  for (const auto& c : cases) {
    auto found = find_server_by_address(servers, c.host, c.port);
    if (c.expected == nullptr) {
      // The message is evaluated only when the check fails, that is when found holds a record, so
      // reading found->id here is valid.
      EXPECT_FALSE(found) << c.host << " gave " << found->id;
    } else {
      // ASSERT leaves the test at once, because the next line reads through found; an EXPECT would
      // go on and read an empty result.
      ASSERT_TRUE(found) << c.host;
      EXPECT_EQ(found->id, c.expected) << c.host;
    }
  }
}

TEST(FindServerByAddress, ReturnsTheWholeRecord) {
  Server entry = server("one", "play.example.net", 25570);
  entry.website = "https://example.net";
  // The list made from {entry} ends with this statement, so the result has to own its record and
  // must not point into the list.
  auto found = find_server_by_address({entry}, "play.example.net", 25570);
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, entry);
  EXPECT_FALSE(find_server_by_address({}, "play.example.net", std::nullopt));
}

// --- content_loaders_match and filter_content_versions ---

TEST(ContentLoadersMatch, FollowsTheKind) {
  struct Case {
    ContentKind kind;
    std::vector<std::string> loaders;
    bool match;
  };
  // A resource pack fits whatever its loaders are, even none. A shader needs at least one known
  // shader loader, and others beside it do no harm: {"fabric", "canvas"} passes through "canvas".
  // A data pack needs "datapack". Names are case-sensitive here, unlike the CurseForge loader
  // names above.
  const Case cases[] = {
      {ContentKind::ResourcePack, {}, true},
      {ContentKind::ResourcePack, {"fabric"}, true},
      {ContentKind::Shader, {"iris"}, true},
      {ContentKind::Shader, {"fabric", "canvas"}, true},
      {ContentKind::Shader, {"vanilla"}, true},
      {ContentKind::Shader, {"optifine"}, true},
      {ContentKind::Shader, {"Iris"}, false},
      {ContentKind::Shader, {"OptiFine"}, false},
      {ContentKind::Shader, {"datapack"}, false},
      {ContentKind::Shader, {}, false},
      {ContentKind::DataPack, {"datapack"}, true},
      {ContentKind::DataPack, {"fabric"}, false},
      {ContentKind::DataPack, {"Datapack"}, false},
      {ContentKind::DataPack, {}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(content_loaders_match(c.kind, c.loaders), c.match)
        << static_cast<int>(c.kind) << " " << ::testing::PrintToString(c.loaders);
  }
}

ModrinthVersion content_version(std::string id, std::vector<std::string> game_versions,
                                std::vector<std::string> loaders) {
  ModrinthVersion version;
  version.id = std::move(id);
  version.game_versions = std::move(game_versions);
  version.loaders = std::move(loaders);
  return version;
}

TEST(FilterContentVersions, KeepsVersionsOfTheGameVersionThatFitTheKind) {
  // "other-game" has a loader for each kind but lists only 1.20, so it must be missing from all
  // the results below; "iris-fabric" lists two game versions, and one match is enough.
  const std::vector<ModrinthVersion> versions{
      content_version("iris-capital", {"1.20.1"}, {"Iris"}),
      content_version("iris-fabric", {"1.20", "1.20.1"}, {"iris", "fabric"}),
      content_version("no-loaders", {"1.20.1"}, {}),
      content_version("other-game", {"1.20"}, {"iris", "datapack", "minecraft"}),
      content_version("game-in-caps", {"1.20.1-PRE1"}, {"iris"}),
      content_version("datapack", {"1.20.1"}, {"datapack"}),
      content_version("fabric-only", {"1.20.1"}, {"fabric"}),
  };
  EXPECT_EQ(ids_of(filter_content_versions(versions, "1.20.1", ContentKind::Shader)),
            (std::vector<std::string>{"iris-fabric"}));
  EXPECT_EQ(ids_of(filter_content_versions(versions, "1.20.1", ContentKind::ResourcePack)),
            (std::vector<std::string>{"iris-capital", "iris-fabric", "no-loaders", "datapack", "fabric-only"}));
  EXPECT_EQ(ids_of(filter_content_versions(versions, "1.20.1", ContentKind::DataPack)),
            (std::vector<std::string>{"datapack"}));
  // Resource packs accept any loaders, so the empty result comes from the game version alone:
  // "1.20.1-PRE1" is not "1.20.1-pre1".
  EXPECT_TRUE(filter_content_versions(versions, "1.20.1-pre1", ContentKind::ResourcePack).empty());
}

// --- collect_optifine_builds ---

TEST(CollectOptiFineBuilds, BuildsLoaderVersionsInMirrorOrder) {
  // Each row is a type, a patch and a file name. Type and patch are joined with a plus, and a row
  // is skipped when either is empty or holds a character such as a dot, a plus, a hyphen or a
  // space. The joined text may have at most 100 bytes: 50 + 1 + 49 is kept, 50 + 1 + 50 is not.
  // Skipped rows do not stop later ones, so 15 rows give 8 versions.
  const std::vector<PatchEntry> entries{
      {"HD_U", "I6", "OptiFine_1.20.1_HD_U_I6.jar"},
      {"HD_U", "J1_pre", "preview_OptiFine_1.20.1_HD_U_J1_pre.jar"},
      {"HD_U", "H9", "pre"},             // shorter than the prefix
      {"HD_U", "H8", "preview"},         // 7 bytes
      {"HD_U", "H7", "Preview_x.jar"},   // the prefix in capitals
      {"HD_U", "H6", "preview_"},        // exactly the prefix
      {"HD_U", "", "x.jar"},             // empty patch
      {"HD_U", "I.6", "x.jar"},          // dot in the patch
      {"HD_U", "I6+x", "x.jar"},         // second plus
      {"HD-U", "I6", "x.jar"},           // hyphen in the type
      {"", "I6", "x.jar"},               // empty type
      {"HD U", "I6", "x.jar"},           // space
      {std::string(50, 'T'), std::string(50, 'P'), "x.jar"},  // 101 bytes
      {std::string(50, 'T'), std::string(49, 'P'), "x.jar"},  // 100 bytes
      {"HD_U", "I6", "OptiFine_1.20.1_HD_U_I6.jar"},          // repeated: kept, ordering is the caller's
  };
  // The flag is false only when the file name starts with "preview_" in exactly that case. "H6"
  // has an ordinary patch and is still false, so the file name decides and not the patch.
  const std::vector<LoaderVersion> expected{
      {"HD_U+I6", true},
      {"HD_U+J1_pre", false},
      {"HD_U+H9", true},
      {"HD_U+H8", true},
      {"HD_U+H7", true},
      {"HD_U+H6", false},
      {std::string(50, 'T') + "+" + std::string(49, 'P'), true},
      {"HD_U+I6", true},
  };
  EXPECT_EQ(collect_optifine_builds(entries), expected);
  EXPECT_TRUE(collect_optifine_builds({}).empty());
}

}  // namespace
}  // namespace zenvar
