/*
 * Checks which entries of a version file's library list apply to a system, and what fetching one
 * such entry leaves on disk. The first tests are pure: they hand JSON rule lists and library
 * elements to the rule and classifier functions and compare the answers, partly against recorded
 * version files. The later ones run the library step against a fake HTTPS server, through a
 * fixture that fetches an element's files and then unpacks its natives. Three clients with
 * distinct user agents share that server, so its request record shows both how much was fetched
 * and which client asked. A recording store of verified digests, also shared within a test, shows
 * when a file is remembered and when hashing is skipped.
 */
#include "game/library_rules.h"

#include <sys/utsname.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "foundation/digest.h"
#include "foundation/service_hosts.h"
#include "platform/system_info.h"
#include "support/fake_https_server.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::Answer;
using testing::ascii_upper;
using testing::Body;
using testing::FakeHttpsServer;
using testing::folder_tree;
using testing::pattern_bytes;
using testing::pattern_digest;
using testing::read_file_text;
using testing::ScopedHttpTestHooks;
using testing::TempDir;
using testing::write_file;

// A fixed system, so that the expected answers do not change with the machine that runs the tests.
// The architecture has two names, and a rule may use either of them; the version is the text that
// a rule's pattern is searched in.
const GameSystem kLinux{"linux", {"x86_64", "amd64"}, "6.1.0-13-amd64"};

// Malformed rule text throws in the parse and so fails the test, rather than passing as a list
// that refuses. A rule value that is valid JSON but no list still reaches rules_allow, which is
// how the null and object cases are tried.
bool allows(std::string_view rules_text, const GameSystem& system = kLinux) {
  const json rules = json::parse(rules_text);
  return rules_allow(&rules, system);
}

json read_json_file(const fs::path& path) { return json::parse(read_file_text(path)); }

// Each row is judged for kLinux. For the row with allow, disallow on "^6\\." and allow on x86: the
// first rule applies and allows, the second matches 6.1.0-13-amd64 and disallows, the third does
// not apply to x86_64 or amd64, so the second stays the last applying rule and the answer is
// false.
TEST(RulesAllow, EvaluatesRuleListsAgainstTheSystem) {
  struct Case {
    const char* rules;
    bool allowed;
  };
  const Case cases[] = {
      // Not a list: no restriction.
      {R"(null)", true},
      {R"({"action":"disallow"})", true},
      // A list where no rule applies allows nothing.
      {R"([])", false},
      {R"([{"action":"allow"}])", true},
      {R"([{"action":"allow"},{"action":"disallow","os":{"name":"osx"}}])", true},
      {R"([{"action":"allow"},{"action":"disallow","os":{"name":"linux"}}])", false},
      {R"([{"action":"allow","os":{"name":"osx"}}])", false},
      {R"([{"action":"allow","os":{"name":"linux"}}])", true},
      {R"([{"action":"allow","os":{"name":"Linux"}}])", false},
      {R"([{"action":"allow","os":{"name":"windows"}}])", false},
      // A name, architecture or version that is not a text sets no condition.
      {R"([{"action":"allow","os":{"name":5,"arch":null,"version":6}}])", true},
      {R"([{"action":"allow","os":null}])", true},
      {R"([{"action":"allow","os":{"arch":"x86"}}])", false},
      {R"([{"action":"allow","os":{"arch":"x86_64"}}])", true},
      {R"([{"action":"allow","os":{"arch":"amd64"}}])", true},
      {R"([{"action":"allow","os":{"arch":"AMD64"}}])", false},
      {R"([{"action":"allow","os":{"version":"^6\\."}}])", true},
      {R"([{"action":"allow","os":{"version":"^5\\."}}])", false},
      {R"([{"action":"allow","os":{"version":"13-amd"}}])", true},  // searched, not anchored
      {R"([{"action":"allow","os":{"version":"^6\\.1\\.0-13-amd64$"}}])", true},
      {R"([{"action":"allow","os":{"version":"^(5|6)\\.[0-9]+"}}])", true},
      {R"([{"action":"allow","os":{"version":"("}}])", false},
      {R"([{"action":"allow","os":{"name":"linux","version":"^10\\."}}])", false},
      // Every condition must hold.
      {R"([{"action":"allow","os":{"name":"linux","arch":"x86"}}])", false},
      // No feature is ever set.
      {R"([{"action":"allow","features":{"is_demo_user":true}}])", false},
      {R"([{"action":"allow","features":{"is_demo_user":false}}])", true},
      {R"([{"action":"allow","features":{"is_demo_user":false,"has_custom_resolution":true}}])", false},
      {R"([{"action":"allow","features":{"is_demo_user":"false"}}])", false},
      {R"([{"action":"allow","features":{"is_demo_user":null}}])", false},
      {R"([{"action":"allow","features":{}}])", true},
      {R"([{"action":"allow","features":true}])", true},
      // Only the exact action "allow" allows; the last applying rule decides.
      {R"([{"action":"Allow"}])", false},
      {R"([{"os":{"name":"linux"}}])", false},
      {R"([{"action":"allow"},{"action":"disallow"}])", false},
      {R"([{"action":"disallow"},{"action":"allow"}])", true},
      {R"([{"action":"disallow"},{"action":"allow","os":{"name":"osx"}}])", false},
      {R"([{"action":"allow"},{"action":"disallow","os":{"version":"^6\\."}},{"action":"allow","os":{"arch":"x86"}}])",
       false},
      {R"([{"action":"allow"},5])", false},  // a rule that is no object applies, and has no action
  };
  for (const Case& c : cases) EXPECT_EQ(allows(c.rules), c.allowed) << c.rules;
  // A null pointer stands for an element that has no rules at all, and such an element is allowed.
  // An empty list is different: it is present, no rule in it applies, and it allows nothing.
  EXPECT_TRUE(rules_allow(nullptr, kLinux));
}

// Compares the detected system with what uname reports, so the expected values come from the
// running kernel and only the name "linux" is fixed. The machine name has to be the first of the
// architecture names; aliases may follow it.
TEST(RulesAllow, SeesTheRealSystem) {
  const GameSystem& system = current_game_system();
  struct utsname names {};
  ASSERT_EQ(::uname(&names), 0);
  EXPECT_EQ(system.os_name, "linux");
  EXPECT_EQ(system.os_version, names.release);
  ASSERT_FALSE(system.arch_names.empty());
  EXPECT_EQ(system.arch_names.front(), names.machine);

  EXPECT_TRUE(allows(R"([{"action":"allow","os":{"name":"linux"}}])", system));
  // The braces make a list of one rule, allow with os.arch set to this machine's own name. The
  // architecture cannot be written out here, since it differs from one build machine to the next.
  const json own_arch = json::array({{{"action", "allow"}, {"os", {{"arch", names.machine}}}}});
  // No system is passed, so this also covers the default argument, which has to accept a rule for
  // the machine the test runs on.
  EXPECT_TRUE(rules_allow(&own_arch));

  using Names = std::vector<std::string>;
  // The name given stays first and a known alias is added after it. A name without a known alias,
  // such as riscv64, comes back alone, so the list is not empty for it.
  EXPECT_EQ(platform::architecture_names("x86_64"), (Names{"x86_64", "amd64"}));
  EXPECT_EQ(platform::architecture_names("aarch64"), (Names{"aarch64", "arm64"}));
  EXPECT_EQ(platform::architecture_names("riscv64"), (Names{"riscv64"}));
}

TEST(RulesAllow, RealVersionFilesKeepTheLinuxLibrariesAndNoSystemArgument) {
  ZENVAR_REQUIRE_FIXTURES(fixtures);
  struct File {
    const char* name;
    std::size_t libraries;
    std::size_t allowed;
  };
  // The last two numbers are the size of the library list and how many of its entries Linux keeps:
  // 14 of 53, 16 of 60 and 3 of 33 are refused.
  for (const File file : {File{"versions/1.14.4.json", 53, 39}, File{"versions/1.17.1.json", 60, 44},
                          File{"library-format/1.9.json", 33, 30}}) {
    SCOPED_TRACE(file.name);
    const json version = read_json_file(fixtures / "game" / file.name);
    // The size is asserted before anything is counted, so a changed fixture shows up as such and
    // not as a wrong answer from the rules.
    ASSERT_EQ(version.at("libraries").size(), file.libraries);
    std::size_t allowed = 0;
    for (const json& library : version.at("libraries")) {
      const auto rules = library.find("rules");
      // A library without a "rules" key has to reach rules_allow as a null pointer, because
      // dereferencing the end iterator would be undefined.
      const bool allows_here = rules_allow(rules == library.end() ? nullptr : &*rules, kLinux);
      // For a library without rules, value() yields null, which differs from the macOS-only list,
      // so the check below expects it to be allowed.
      allowed += allows_here ? 1 : 0;
      // The only macOS-only form these files use, [allow for osx], is the only one refused.
      EXPECT_EQ(allows_here, library.value("rules", json()) != json::parse(R"([{"action":"allow","os":{"name":"osx"}}])"))
          << library.at("name");
    }
    EXPECT_EQ(allowed, file.allowed);
    // The argument rules name macOS, Windows (with version 10), a 32-bit machine and features.
    if (version.contains("arguments")) {
      // Both lists mix plain texts with objects that carry rules. Only the objects are judged;
      // at("rules") would throw on an object that lacks them, which fails the test.
      for (const auto* list : {&version.at("arguments").at("game"), &version.at("arguments").at("jvm")}) {
        for (const json& argument : *list) {
          if (argument.is_object()) {
            EXPECT_FALSE(rules_allow(&argument.at("rules"), kLinux)) << argument;
          }
        }
      }
    }
  }

  // The windows-only library form: allowed there, not here.
  const json twitch = read_json_file(fixtures / "game" / "library-format" / "lib-native-arch.json");
  EXPECT_FALSE(rules_allow(&twitch.at("rules"), kLinux));
  // The same rules are judged again for a Windows system, which proves that the refusal above
  // comes from the system's name and not from a rule list that could not be read.
  EXPECT_TRUE(rules_allow(&twitch.at("rules"), GameSystem{"windows", {"x86_64", "amd64"}, "10.0"}));
  const json platform_natives = read_json_file(fixtures / "game" / "library-format" / "lib-native.json");
  EXPECT_TRUE(rules_allow(&platform_natives.at("rules"), kLinux));
}

// The classifier is the text that the element's "natives" object holds under the system's name. A
// library with no entry for the system gives nullopt, which means that it has no native archive to
// fetch there.
TEST(NativeClassifier, TakesTheSystemsEntryWithTheArchitectureWidth) {
  ZENVAR_REQUIRE_FIXTURES(fixtures);
  const fs::path format = fixtures / "game" / "library-format";
  const json twitch = read_json_file(format / "lib-native-arch.json");
  EXPECT_EQ(native_classifier(twitch, kLinux), "natives-linux");
  // Here the architecture is known only as amd64, and the width put into the name is still 64.
  EXPECT_EQ(native_classifier(twitch, GameSystem{"windows", {"amd64"}, "10.0"}), "natives-windows-64");
  EXPECT_EQ(native_classifier(twitch, GameSystem{"osx", {"x86_64"}, "13.0"}), "natives-osx");
  EXPECT_EQ(native_classifier(read_json_file(format / "lib-native.json"), kLinux), "natives-linux");
  EXPECT_EQ(native_classifier(read_json_file(format / "lib-simple.json"), kLinux), std::nullopt);

  const json version = read_json_file(fixtures / "game" / "versions" / "1.17.1.json");
  // The positions 43 and 42 belong to this fixture; a replaced 1.17.1.json would need them looked
  // up again.
  EXPECT_EQ(native_classifier(version.at("libraries").at(43), kLinux), "natives-linux");  // lwjgl 3.2.2
  EXPECT_EQ(native_classifier(version.at("libraries").at(42), kLinux), std::nullopt);     // macOS only

  // Every complete ${arch} is replaced, not just the first: the two whole markers become 64, while
  // the third has no closing brace and is kept as written, giving n-64-64${arch.
  EXPECT_EQ(native_classifier(json::parse(R"({"natives":{"linux":"n-${arch}-${arch}${arch"}})"), kLinux),
            "n-64-64${arch");
  // Wrongly typed input counts as no native archive and does not throw: a number in place of the
  // name, a text in place of the "natives" object, and a library that is itself a list.
  EXPECT_EQ(native_classifier(json::parse(R"({"natives":{"linux":64}})"), kLinux), std::nullopt);
  EXPECT_EQ(native_classifier(json::parse(R"({"natives":"natives-linux"})"), kLinux), std::nullopt);
  EXPECT_EQ(native_classifier(json::parse(R"([1])"), kLinux), std::nullopt);
}

// Remembers what the library step records, and answers from that memory.
class RecordingVerifiedFiles final : public VerifiedFiles {
 public:
  // The digest is compared as exact text, without folding case. The store therefore shows which
  // spelling the library step uses when it asks and when it records.
  bool is_verified(const fs::path& file, std::string_view digest) const override {
    const auto found = recorded.find(file);
    return found != recorded.end() && found->second == digest;
  }
  // A later record for the same path replaces the earlier one, so a file has at most one known
  // digest.
  void record_verified(const fs::path& file, std::string_view digest) override {
    recorded[file] = std::string(digest);
  }
  // Public so that tests can read what was recorded and also plant an entry of their own.
  std::map<fs::path, std::string> recorded;
};

struct ZipEntry {
  std::string name;
  std::string content;
};

// Writes a real zip archive and returns its bytes, because the tests need the same bytes twice: as
// the body the server answers with and as the input of the digest in the library element.
std::string make_jar(const fs::path& path, const std::vector<ZipEntry>& entries) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) throw std::runtime_error("zip_open failed");
  for (const ZipEntry& entry : entries) {
    // The last argument, 0, leaves the buffer with the caller. libzip does not copy it and reads
    // it only when the archive is closed, so the entries must stay alive and unchanged until
    // zip_close returns.
    zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
    if (zip_file_add(archive, entry.name.c_str(), source, 0) < 0) {
      throw std::runtime_error(std::string("zip_file_add failed: ") + zip_strerror(archive));
    }
  }
  // The archive is written to disk here, so the file can be read back only after this call has
  // succeeded.
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
  return read_file_text(path);
}

// Length in bytes of each pattern body that serve() sets up. A digest for such a body has to be
// computed with this size and the same seed, or the download fails its integrity check.
constexpr std::uint64_t kSize = 5000;

json artifact(std::string_view path, std::string_view url, std::string_view sha1) {
  return {{"path", path}, {"url", url}, {"sha1", sha1}};
}

// The name travels as the user agent, which lets agents() tell the clients apart. A client that
// cannot be created makes value() throw, so the test fails at once.
HttpClient named_client(std::string name, RedirectPolicy policy) {
  return HttpClient::create(HttpClientConfig{.user_agent = std::move(name), .redirect_policy = std::move(policy)})
      .value();
}

class LibraryStepTest : public ::testing::Test {
 protected:
  // The library step as an installation runs it: the files, then the natives unpacked.
  Result<std::optional<fs::path>> install(const json& library, bool with_fabric = true) {
    // Passing a null Fabric client is how the step learns that the profile is vanilla; the same
    // element can so be tried with and without Fabric.
    auto files = fetch_library_files(library, game_, loader_, with_fabric ? &fabric_ : nullptr, libraries(), nullptr,
                                     &verified_);
    if (!files) return std::unexpected(files.error());
    // natives is empty when the element has no native archive for this system. Unpacking is then
    // skipped, and the natives folder is not even created.
    if (files->natives) {
      if (auto unpacked = unpack_library_natives(library, *files->natives, natives(), never_cancelled_); !unpacked) {
        return std::unexpected(unpacked.error());
      }
    }
    // The path that goes on the class path, or nullopt when the element has no artifact. Success
    // with nullopt is thus different from a failure, which is why callers check the result before
    // they look inside it.
    return files->artifact;
  }
  // Serves the pattern of that seed at the address's place.
  void serve(std::string_view host, std::string_view path, std::uint64_t seed = 0) {
    server_.on(host, path, Answer{.body = Body::pattern(kSize, seed)});
  }
  // The client that made each request, by its user agent.
  std::vector<std::string> agents() const {
    // A request without a user agent is listed as an empty text rather than left out, so the list
    // keeps one place for each request.
    std::vector<std::string> names;
    for (const auto& request : server_.requests()) names.push_back(request.header("user-agent").value_or(""));
    return names;
  }
  fs::path libraries() const { return dir_ / "minecraft" / "libraries"; }
  fs::path natives() const { return dir_ / "minecraft" / "versions" / "1.17.1" / "natives"; }

  TempDir dir_;
  FakeHttpsServer server_;
  // Built from server_, so it must be declared after it. Members are destroyed in reverse order,
  // which also ends the hooks before the server they refer to.
  ScopedHttpTestHooks hooks_{server_};
  HttpClient game_ = named_client("game", any_https_redirect_policy());
  HttpClient loader_ = named_client("loader", loader_redirect_policy());
  HttpClient fabric_ = named_client("fabric", fabric_any_redirect_policy());
  RecordingVerifiedFiles verified_;
  const std::atomic<bool> never_cancelled_{false};
};

// The digest is written in capitals in the element, yet the file has to pass and be recorded with
// the digest in lower case.
TEST_F(LibraryStepTest, AnArtifactIsFetchedWithTheGameClientAndGoesOnTheClassPath) {
  serve("libraries.minecraft.net", "/com/mojang/brigadier/1.0.18/brigadier-1.0.18.jar");
  const json library = {
      {"name", "com.mojang:brigadier:1.0.18"},
      {"downloads",
       {{"artifact", artifact("com/mojang/brigadier/1.0.18/brigadier-1.0.18.jar",
                              "https://libraries.minecraft.net/com/mojang/brigadier/1.0.18/brigadier-1.0.18.jar",
                              ascii_upper(pattern_digest("sha1", kSize)))}}}};
  const auto entry = install(library);
  ASSERT_TRUE(entry) << entry.error().text();
  const fs::path jar = libraries() / "com/mojang/brigadier/1.0.18/brigadier-1.0.18.jar";
  EXPECT_EQ(*entry, jar);
  EXPECT_EQ(read_file_text(jar), pattern_bytes(0, kSize));
  EXPECT_EQ(verified_.recorded.at(jar), pattern_digest("sha1", kSize));
  EXPECT_EQ(agents(), std::vector<std::string>{"game"});
  EXPECT_FALSE(fs::exists(natives()));

  ASSERT_TRUE(install(library));  // in place and known: nothing fetched again
  EXPECT_EQ(server_.requests().size(), 1U);
}

TEST_F(LibraryStepTest, NativesAreUnpackedWithoutTheExcludedEntriesAndStayOffTheClassPath) {
  // The excluded prefix is "META-INF/" with its slash. It drops the manifest and the class below
  // META-INF/versions, while META-INFO.txt only resembles it and is unpacked. The number 5 in the
  // exclude list is no text and has no effect.
  const std::string jar = make_jar(dir_ / "natives.jar", {{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"},
                                                          {"META-INF/versions/9/x.class", "x"},
                                                          {"liblwjgl.so", "elf"},
                                                          {"linux/x64/libglfw.so", "glfw"},
                                                          {"META-INFO.txt", "kept"}});
  server_.on("libraries.minecraft.net", "/org/lwjgl/lwjgl/3.2.2/lwjgl-3.2.2-natives-linux.jar", Answer{.body = jar});
  serve("libraries.minecraft.net", "/org/lwjgl/lwjgl/3.2.2/lwjgl-3.2.2.jar");
  const json library = {
      {"name", "org.lwjgl:lwjgl:3.2.2"},
      {"downloads",
       {{"artifact", artifact("org/lwjgl/lwjgl/3.2.2/lwjgl-3.2.2.jar",
                              "https://libraries.minecraft.net/org/lwjgl/lwjgl/3.2.2/lwjgl-3.2.2.jar",
                              pattern_digest("sha1", kSize))},
        {"classifiers",
         {{"natives-windows", artifact("org/lwjgl/lwjgl/3.2.2/lwjgl-3.2.2-natives-windows.jar",
                                       "https://libraries.minecraft.net/nowhere.jar", std::string(40, '0'))},
          {"natives-linux", artifact("org/lwjgl/lwjgl/3.2.2/lwjgl-3.2.2-natives-linux.jar",
                                     "https://libraries.minecraft.net/org/lwjgl/lwjgl/3.2.2/lwjgl-3.2.2-natives-linux.jar",
                                     hex_digest(DigestAlgorithm::Sha1, jar))}}}}},
      {"extract", {{"exclude", json::array({"META-INF/", 5})}}},
      {"natives", {{"linux", "natives-linux"}, {"windows", "natives-windows"}}},
      {"rules", json::parse(R"([{"action":"allow"},{"action":"disallow","os":{"name":"osx"}}])")}};
  // The install helper is called whatever the rules say, so the element's rules are checked on
  // their own first.
  ASSERT_TRUE(rules_allow(&library.at("rules")));

  const auto entry = install(library);
  ASSERT_TRUE(entry) << entry.error().text();
  EXPECT_EQ(*entry, libraries() / "org/lwjgl/lwjgl/3.2.2/lwjgl-3.2.2.jar");
  // folder_tree lists folders as well as files, hence the separate entries for linux and
  // linux/x64.
  EXPECT_EQ(folder_tree(natives()), (std::vector<std::string>{"META-INFO.txt", "liblwjgl.so", "linux", "linux/x64",
                                                              "linux/x64/libglfw.so"}));
  EXPECT_EQ(read_file_text(natives() / "liblwjgl.so"), "elf");
  EXPECT_TRUE(fs::exists(libraries() / "org/lwjgl/lwjgl/3.2.2/lwjgl-3.2.2-natives-linux.jar"));
  // One request for the artifact and one for the Linux archive. The Windows archive, whose address
  // is not served, must not be asked for.
  EXPECT_EQ(server_.requests().size(), 2U);
}

// The name natives-linux-${arch} becomes natives-linux-64 and is then looked up among the
// classifiers. The archive's address and its stored path differ on purpose: the file is fetched by
// "url" and placed by "path".
TEST_F(LibraryStepTest, NativesWithoutAnArtifactAddNothingToTheClassPath) {
  const std::string jar = make_jar(dir_ / "natives.jar", {{"libjinput-linux64.so", "so"}});
  server_.on("libraries.minecraft.net", "/jinput-platform-2.0.5-natives-linux-64.jar", Answer{.body = jar});
  const json library = {
      {"name", "net.java.jinput:jinput-platform:2.0.5"},
      {"downloads",
       {{"classifiers",
         {{"natives-linux-64", artifact("net/java/jinput/jinput-platform/2.0.5/jinput-platform-2.0.5-natives-linux-64.jar",
                                        "https://libraries.minecraft.net/jinput-platform-2.0.5-natives-linux-64.jar",
                                        hex_digest(DigestAlgorithm::Sha1, jar))}}}}},
      {"natives", {{"linux", "natives-linux-${arch}"}}}};
  const auto entry = install(library);
  ASSERT_TRUE(entry) << entry.error().text();
  EXPECT_EQ(*entry, std::nullopt);
  EXPECT_EQ(read_file_text(natives() / "libjinput-linux64.so"), "so");
}

// Three ways to have nothing to do: no downloads at all, natives for another system only, and
// values of the wrong type, a list for "downloads" and a number for the native name. Each has to
// succeed without an entry.
TEST_F(LibraryStepTest, AnElementWithNothingToFetchDoesNothing) {
  for (const char* text : {R"({"name":"a:b:1"})", R"({"downloads":{"classifiers":{}},"natives":{"osx":"natives-osx"}})",
                           R"({"downloads":[],"natives":{"linux":5}})"}) {
    const auto entry = install(json::parse(text));
    ASSERT_TRUE(entry) << text << ": " << entry.error().text();
    EXPECT_EQ(*entry, std::nullopt) << text;
  }
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_FALSE(fs::exists(natives()));
}

// The fields are looked at in the order path, url, sha1, so an artifact that is null is reported
// as lacking its path. A null artifact is an error, unlike an absent one. Likewise, once "natives"
// names an archive for this system, a missing classifier is an error and is not skipped.
TEST_F(LibraryStepTest, MissingTextsAndUnsafePathsStopBeforeAnyRequest) {
  const std::string sha1 = pattern_digest("sha1", kSize);
  const std::string url = "https://libraries.minecraft.net/a.jar";
  struct Case {
    json library;
    const char* error;
  };
  const Case cases[] = {
      {{{"downloads", {{"artifact", nullptr}}}}, "Minecraft tanımında path eksik"},
      {{{"downloads", {{"artifact", {{"url", url}, {"sha1", sha1}}}}}}, "Minecraft tanımında path eksik"},
      {{{"downloads", {{"artifact", {{"path", "a.jar"}, {"url", 5}, {"sha1", sha1}}}}}}, "Minecraft tanımında url eksik"},
      {{{"downloads", {{"artifact", {{"path", "a.jar"}, {"url", url}}}}}}, "Minecraft tanımında sha1 eksik"},
      {{{"downloads", {{"artifact", artifact("../a.jar", url, sha1)}}}}, "Geçersiz indirme yolu"},
      {{{"downloads", {{"artifact", artifact("a\\b.jar", url, sha1)}}}}, "Geçersiz indirme yolu"},
      // The system's native archive is not among the classifiers.
      {{{"natives", {{"linux", "natives-linux"}}}, {"downloads", {{"classifiers", {{"natives-osx", artifact("o.jar", url, sha1)}}}}}},
       "Minecraft tanımında path eksik"},
      {{{"natives", {{"linux", "natives-linux"}}}}, "Minecraft tanımında path eksik"},
  };
  for (const Case& c : cases) {
    const auto entry = install(c.library);
    ASSERT_FALSE(entry) << c.library;
    EXPECT_EQ(entry.error().text(), c.error) << c.library;
  }
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(LibraryStepTest, ADownloadOrArchiveFailureEndsTheStep) {
  serve("libraries.minecraft.net", "/a.jar");
  const json wrong_digest = {
      {"downloads", {{"artifact", artifact("a.jar", "https://libraries.minecraft.net/a.jar", std::string(40, 'a'))}}}};
  // The server answers properly with the pattern; only the digest in the element is wrong, so the
  // failure comes from comparing the downloaded bytes.
  auto entry = install(wrong_digest);
  ASSERT_FALSE(entry);
  EXPECT_EQ(entry.error().text(),
            "İndirilen dosyanın bütünlük kontrolü başarısız: a.jar (https://libraries.minecraft.net/a.jar)");

  // A native archive that is no zip archive.
  const json not_a_zip = {
      {"natives", {{"linux", "natives-linux"}}},
      {"downloads",
       {{"classifiers",
         {{"natives-linux", artifact("a.jar", "https://libraries.minecraft.net/a.jar", pattern_digest("sha1", kSize))}}}}}};
  // This time the digest matches, so the download succeeds and the failure comes from unpacking
  // the pattern bytes. Only the presence of a message is checked, not its wording.
  entry = install(not_a_zip);
  ASSERT_FALSE(entry);
  EXPECT_FALSE(entry.error().text().empty());
}

TEST_F(LibraryStepTest, FabricLibrariesNeedTheFabricClientAndFabricHosts) {
  serve("maven.fabricmc.net", "/net/fabricmc/fabric-loader/0.16.9/fabric-loader-0.16.9.jar", 1);
  serve("maven.quiltmc.org", "/repository/release/org/quiltmc/quilt-loader/0.26.4/quilt-loader-0.26.4.jar", 2);
  serve("libraries.minecraft.net", "/net/fabricmc/fabric-loader/0.16.9/fabric-loader-0.16.9.jar", 1);
  // The seed chooses both the stored name and the expected digest: seed 1 gives net/fabric-1.jar
  // and the digest of pattern 1. It must be the seed the address is served with.
  const auto fabric_library = [](std::string url, std::uint64_t seed, json marker = true) {
    return json{{"name", "net.fabricmc:fabric-loader:0.16.9"},
                {"zenvarlauncher_fabric", marker},
                {"downloads", {{"artifact", artifact("net/fabric-" + std::to_string(seed) + ".jar", url,
                                                     pattern_digest("sha1", kSize, seed))}}}};
  };

  auto entry = install(fabric_library("https://maven.fabricmc.net/net/fabricmc/fabric-loader/0.16.9/fabric-loader-0.16.9.jar", 1));
  ASSERT_TRUE(entry) << entry.error().text();
  EXPECT_EQ(read_file_text(**entry), pattern_bytes(0, kSize, 1));
  entry = install(fabric_library(
      "https://maven.quiltmc.org/repository/release/org/quiltmc/quilt-loader/0.26.4/quilt-loader-0.26.4.jar", 2));
  ASSERT_TRUE(entry) << entry.error().text();
  EXPECT_EQ(agents(), (std::vector<std::string>{"fabric", "fabric"}));

  struct Case {
    json library;
    bool with_fabric;
    const char* error;
  };
  // The vanilla check comes first: an element with the marker and no downloads is refused as well.
  // The libraries.minecraft.net case is served with the right bytes, so only its host can be the
  // reason. A query or plain http is refused even on a Fabric host, and a missing address is
  // reported as missing, not as a wrong host.
  const Case refused[] = {
      {fabric_library("https://maven.fabricmc.net/x.jar", 1), false, "Fabric kütüphanesi vanilla profilinde kullanılamaz"},
      {json{{"zenvarlauncher_fabric", true}}, false, "Fabric kütüphanesi vanilla profilinde kullanılamaz"},
      {fabric_library("https://libraries.minecraft.net/net/fabricmc/fabric-loader/0.16.9/fabric-loader-0.16.9.jar", 1),
       true, "Fabric kütüphanesi izin verilen alan adlarının dışında."},
      {fabric_library("https://maven.fabricmc.net/x.jar?mirror=1", 1), true,
       "Fabric kütüphanesi izin verilen alan adlarının dışında."},
      {fabric_library("http://maven.fabricmc.net/x.jar", 1), true,
       "Fabric kütüphanesi izin verilen alan adlarının dışında."},
      {json{{"zenvarlauncher_fabric", true}, {"downloads", {{"artifact", {{"path", "x.jar"}, {"sha1", "0"}}}}}}, true,
       "Minecraft tanımında url eksik"},
  };
  for (const Case& c : refused) {
    entry = install(c.library, c.with_fabric);
    ASSERT_FALSE(entry) << c.library;
    EXPECT_EQ(entry.error().text(), c.error) << c.library;
  }
  // Still the two requests of the successful installs, so each refusal happened before anything
  // was sent.
  EXPECT_EQ(server_.requests().size(), 2U);

  // Only the boolean true marks a Fabric library; anything else is an ordinary one.
  json unmarked = fabric_library(
      "https://libraries.minecraft.net/net/fabricmc/fabric-loader/0.16.9/fabric-loader-0.16.9.jar", 1, "true");
  // A path of its own is needed: net/fabric-1.jar is already in place and recorded with this same
  // digest, so nothing would be fetched and the last agent would still be "fabric".
  unmarked["downloads"]["artifact"]["path"] = "net/unmarked.jar";
  entry = install(unmarked, false);
  ASSERT_TRUE(entry) << entry.error().text();
  EXPECT_EQ(agents().back(), "game");
}

TEST_F(LibraryStepTest, LoaderLibrariesComeFromLoaderHostsWithTheLoaderClient) {
  const std::string forge_path = "/net/minecraftforge/forge/1.17.1-37.0.97/forge-1.17.1-37.0.97-universal.jar";
  serve("maven.minecraftforge.net", forge_path, 3);
  const auto loader_library = [](json downloaded) {
    return json{{"name", "net.minecraftforge:forge:1.17.1-37.0.97"},
                {"zenvarlauncher_loader", "forge"},
                {"downloads", {{"artifact", std::move(downloaded)}}}};
  };

  auto entry = install(loader_library(artifact("net/forge.jar", "https://maven.minecraftforge.net" + forge_path,
                                               ascii_upper(pattern_digest("sha1", kSize, 3)))));
  ASSERT_TRUE(entry) << entry.error().text();
  EXPECT_EQ(*entry, libraries() / "net/forge.jar");
  EXPECT_EQ(read_file_text(**entry), pattern_bytes(0, kSize, 3));
  EXPECT_EQ(agents(), std::vector<std::string>{"loader"});

  // The host serves Fabric libraries, but this element carries the loader marker, so the loader's
  // own list of hosts decides and its message is given.
  entry = install(loader_library(artifact("net/evil.jar", "https://maven.fabricmc.net/evil.jar", std::string(40, '0'))));
  ASSERT_FALSE(entry);
  EXPECT_EQ(entry.error().text(), "Yükleyici kütüphanesi izin verilen alan adlarının dışında.");

  // An address without a digest is fetched, and the empty digest never matches.
  entry = install(loader_library({{"path", "net/nodigest.jar"}, {"url", "https://maven.minecraftforge.net" + forge_path}}));
  ASSERT_FALSE(entry);
  EXPECT_EQ(entry.error().text(), "İndirilen dosyanın bütünlük kontrolü başarısız: nodigest.jar (https://maven.minecraftforge.net" + forge_path + ")");
  // The first library and the one without a digest were requested; the refused host was not.
  EXPECT_EQ(server_.requests().size(), 2U);
  // A download that fails its check must not remain under its final name, where a later launch
  // could take it for the real file.
  EXPECT_FALSE(fs::exists(libraries() / "net/nodigest.jar"));
}

TEST_F(LibraryStepTest, LoaderFilesWithoutAnAddressMustAlreadyBeInPlace) {
  const fs::path file = libraries() / "net/minecraftforge/forge/client.jar";
  const std::string content = "patched client";
  const std::string sha1 = hex_digest(DigestAlgorithm::Sha1, content);
  // A null digest leaves the "sha1" key out altogether, while other values are stored as given.
  // The address defaults to null, and an empty text is tried too; both mean that there is nowhere
  // to download from.
  const auto local_library = [](json sha1_value, json url = nullptr) {
    json downloaded = {{"path", "net/minecraftforge/forge/client.jar"}, {"url", url}};
    if (!sha1_value.is_null()) downloaded["sha1"] = sha1_value;
    return json{{"zenvarlauncher_loader", "forge"}, {"downloads", {{"artifact", downloaded}}}};
  };

  auto entry = install(local_library(sha1));
  ASSERT_FALSE(entry);
  EXPECT_EQ(entry.error().text(), "Yükleyici dosyası eksik; sürümü yeniden kurun: " + file.string());
  fs::create_directories(file);  // a folder is no file
  entry = install(local_library(sha1, ""));
  ASSERT_FALSE(entry);
  EXPECT_EQ(entry.error().text(), "Yükleyici dosyası eksik; sürümü yeniden kurun: " + file.string());
  // The folder made above has to go before a file can be written under the same name.
  fs::remove(file);

  write_file(file, content);
  entry = install(local_library(std::string(40, 'a')));
  ASSERT_FALSE(entry);
  EXPECT_EQ(entry.error().text(), "Yükleyici dosyası bozuk; sürümü yeniden kurun: " + file.string());
  // A file whose digest does not match must not be remembered, or the next run would accept it
  // without hashing.
  EXPECT_TRUE(verified_.recorded.empty());

  // Without a whole digest the file is taken as it is.
  for (const json& partial : {json(""), json(nullptr), json(5), json(sha1.substr(1))}) {
    // The four values are an empty text, a missing key, a number and a digest one character short.
    // None can be compared, so the file's presence is enough.
    entry = install(local_library(partial));
    ASSERT_TRUE(entry) << partial << ": " << entry.error().text();
    EXPECT_EQ(*entry, file);
  }
  // Nothing was checked for these files, so nothing may be recorded as verified.
  EXPECT_TRUE(verified_.recorded.empty());

  // A digest in capitals matches, and is remembered in lower case.
  entry = install(local_library(ascii_upper(sha1)));
  ASSERT_TRUE(entry) << entry.error().text();
  EXPECT_EQ(*entry, file);
  EXPECT_EQ(verified_.recorded.at(file), sha1);

  // A file the store already knows for the digest is not hashed again.
  verified_.recorded[file] = std::string(40, 'b');
  // The planted digest is not that of the content, so hashing would fail; success shows that the
  // store's answer was used. The element says B and the store holds b, so the digest is lowered
  // before the store is asked.
  entry = install(local_library(std::string(40, 'B')));
  ASSERT_TRUE(entry) << entry.error().text();

  // A missing path is reported before the missing address is considered, since without a path
  // there is no place to look for the local file.
  entry = install(json{{"zenvarlauncher_loader", "optifine"}, {"downloads", {{"artifact", {{"sha1", sha1}}}}}});
  ASSERT_FALSE(entry);
  EXPECT_EQ(entry.error().text(), "Minecraft tanımında path eksik");
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
}  // namespace zenvar
