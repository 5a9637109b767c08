/*
 * Runs the version commands through a loop fixture and checks the JSON answer, the jobs handed on,
 * the events emitted and the requests sent to a fake server. Tests set the core's version list,
 * profiles and busy or running flags directly, then make the call. The number passed to a call is
 * how many requests the command makes to the core, which shows how far it got before a refusal.
 * Where the network is involved, the server and its hooks are declared before the fixture, so they
 * outlive it when the test ends.
 */
#include "commands/version_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "commands/dispatch_fixture.h"
#include "foundation/uuid.h"
#include "core/command_fixture.h"
#include "core/test_app.h"
#include "support/fake_https_server.h"
#include "synthetic_version.h"

namespace zenvar {
namespace {

using testing::Answer;
using testing::FakeHttpsServer;
using testing::LoopFixture;
using testing::make_profile;
using testing::official_version;
using testing::ScopedHttpTestHooks;
using testing::SyntheticVersion;
using testing::write_file;

constexpr const char* kManifestHost = "piston-meta.mojang.com";
constexpr const char* kManifestPath = "/mc/game/version_manifest_v2.json";
// The cached manifest and the catalog expected from it describe the same single version. The
// catalog carries the manifest's fields over in its own order and adds whether the version is
// installed.
constexpr const char* kManifest =
    R"({"versions":[{"id":"1.21","type":"release","url":"https://piston-meta.mojang.com/v1/packages/21/1.21.json",)"
    R"("sha1":"2121212121212121212121212121212121212121","releaseTime":"2024-06-13T08:24:03+00:00"}]})";
constexpr const char* kCatalog = R"([{"id":"1.21","url":"https://piston-meta.mojang.com/v1/packages/21/1.21.json",)"
                                 R"("sha1":"2121212121212121212121212121212121212121","type":"release",)"
                                 R"("releaseTime":"2024-06-13T08:24:03+00:00","installed":false}])";

// Looks only at events emitted so far and does not wait, so it suits checks that nothing was sent.
bool emitted_catalog(LoopFixture& core) {
  return std::ranges::count(core.emitter->events(), std::string("zenvarlauncher://catalog")) > 0;
}

// `rest` is pasted in just before the closing brace, so it has to bring its own leading comma, as
// in `,"loaderVersion":null`.
std::string install_arguments(const std::string& mc, const std::string& rest = "") {
  return R"({"mc":")" + mc + R"(","loader":"Vanilla")" + rest + "}";
}

TEST(VersionCommands, InstallVersionHasTheCoreInstallTheCombinationForAQuickProfile) {
  LoopFixture core;
  // The version has to be in the core's list, otherwise the install is refused as unsupported.
  core.app().versions = {official_version("1.21.4")};
  const auto answer = core.call("install_version", install_arguments("1.21.4", R"(,"loaderVersion":null)"), 2);
  ASSERT_TRUE(answer.succeeded) << answer.json;
  const auto state = nlohmann::json::parse(answer.json)["state"];
  // The answer already shows the install as running, although the job has merely been handed over
  // and nothing carries it out here.
  EXPECT_TRUE(state["busy"].get<bool>());
  EXPECT_EQ(state["status"], "Sürüm ortak depoya indiriliyor…");
  ASSERT_EQ(core.neighbours.jobs.size(), 1u);
  // The size check above has to stop the test first, since indexing an empty job list would be
  // undefined. Taking the job by type throws if another kind of job was queued.
  const auto& job = std::get<job::InstallVersion>(core.neighbours.jobs[0]);
  EXPECT_EQ(job.quick_profile.kind, ProfileKind::Quick);
  EXPECT_EQ(job.quick_profile.version, "1.21.4");
  EXPECT_EQ(job.quick_profile.loader, Loader::Vanilla);
  // Vanilla has no loader version, so the null argument has to arrive as an empty value, not as a
  // text.
  EXPECT_FALSE(job.quick_profile.loader_version);
}

TEST(VersionCommands, InstallVersionRefusals) {
  LoopFixture core;
  core.app().versions = {official_version("1.21.4")};
  EXPECT_EQ(core.call("install_version", install_arguments("1.21.4", R"(,"loaderVersion":"0.16.9")")).failure(),
            "Vanilla için yükleyici sürümü verilmez.");
  // The core's list holds 1.21.4 alone, so 1.21.5 is a well-formed but unsupported choice.
  EXPECT_EQ(core.call("install_version", install_arguments("1.21.5")).failure(), "Desteklenen bir sürüm seçin.");

  // While busy the status says what runs; the game alone is the core's gate.
  core.app().busy = true;
  core.app().status = "Profil dosyaları kopyalanıyor…";
  EXPECT_EQ(core.call("install_version", install_arguments("1.21.4")).failure(), "Profil dosyaları kopyalanıyor…");
  // The busy flag is cleared so that the running game is the only reason left to refuse. This
  // refusal comes with the second request, which is why the call expects two.
  core.app().busy = false;
  core.app().running = true;
  EXPECT_EQ(core.call("install_version", install_arguments("1.21.4"), 2).failure(),
            "Başka bir işlem veya oyun çalışıyor.");
  // Not one of the refusals above may leave a job behind.
  EXPECT_TRUE(core.neighbours.jobs.empty());
}

TEST(VersionCommands, AnInstallTakesItsPerformancePlanOnceAndOnlyWithFabric) {
  FakeHttpsServer server;
  const ScopedHttpTestHooks hooks(server);
  // Fabric's loader list offers 0.16.10 as stable. No argument below names a loader version, so
  // finding this number in the job shows that it was looked up.
  server.on("meta.fabricmc.net", "/v2/versions/loader/1.21.4",
            Answer{.body = R"([{"loader":{"version":"0.16.10","stable":true}}])"});
  LoopFixture core;
  core.app().versions = {official_version("1.21.4")};
  const std::string plan = core.store_performance_plan("1.21.4");
  // The second plan belongs to a version missing from the core's list, which lets it be taken by
  // the command and then refused by the core.
  const std::string other = core.store_performance_plan("1.21.5");
  // `confirmed` is pasted in as raw JSON, so a row can pass null as well as true.
  const auto arguments = [](const std::string& mc, const std::string& loader, const std::string& plan_id,
                            const std::string& confirmed) {
    return R"({"mc":")" + mc + R"(","loader":")" + loader + R"(","planId":")" + plan_id + R"(","confirmed":)" +
           confirmed + "}";
  };
  struct Case {
    std::string arguments;
    int core_requests;
    std::string failure;
  };
  const std::string gone = "Mod planı yok veya daha önce kullanılmış; listeyi yeniden alın.";
  // The rows share one store and have to run in this order. `other` survives the fourth row, where
  // its version does not match, is taken in the fifth, and is gone in the sixth. `plan` is refused
  // in the first two rows without being taken, so the successful install below can still use it.
  const Case refusals[] = {
      // Refused before the plan leaves the store.
      {arguments("1.21.4", "Quilt", plan, "true"), 0, "Performans paketi Fabric gerektirir."},
      {arguments("1.21.4", "Fabric", plan, "null"), 0, "Mod indirmesi için açık kullanıcı onayı gerekli."},
      {arguments("1.21.4", "Fabric", Uuid::random_v4().to_string(), "true"), 0, gone},
      {arguments("1.21.4", "Fabric", other, "true"), 0, "Onaylanan mod planı farklı bir Minecraft sürümüne ait."},
      // Taken, then refused by a later check: the plan is used up all the same.
      {arguments("1.21.5", "Fabric", other, "true"), 1, "Desteklenen bir sürüm seçin."},
      {arguments("1.21.5", "Fabric", other, "true"), 0, gone},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.arguments);
    // A count of 0 proves that the refusal came before the core was asked at all.
    EXPECT_EQ(core.call("install_version", c.arguments, c.core_requests).failure(), c.failure);
  }
  EXPECT_TRUE(core.neighbours.jobs.empty());

  const auto answer = core.call("install_version", arguments("1.21.4", "Fabric", plan, "true"), 2);
  ASSERT_TRUE(answer.succeeded) << answer.json;
  ASSERT_EQ(core.neighbours.jobs.size(), 1u);
  const auto& job = std::get<job::InstallVersion>(core.neighbours.jobs[0]);
  EXPECT_EQ(job.quick_profile.loader, Loader::Fabric);
  EXPECT_EQ(job.quick_profile.loader_version, "0.16.10");
  // The plan travels inside the job, so the install does not have to look it up again after it has
  // left the store.
  ASSERT_TRUE(job.plan);
  EXPECT_EQ(job.plan->minecraft_version, "1.21.4");
  // The success used the plan up, so the same arguments now fail before any request to the core.
  EXPECT_EQ(core.call("install_version", arguments("1.21.4", "Fabric", plan, "true"), 0).failure(), gone);
}

TEST(VersionCommands, TheLoadedVersionListIsAnsweredWhileAnInstallRunsButNotRefreshed) {
  LoopFixture core;
  core.app().versions = {official_version("1.21.4")};
  // Reading the loaded list changes nothing and is allowed while busy; a refresh would start work
  // of its own and is refused.
  core.app().busy = true;
  const auto listed = core.call("list_versions", R"({"refresh":false})");
  ASSERT_TRUE(listed.succeeded) << listed.json;
  EXPECT_EQ(nlohmann::json::parse(listed.json)["state"]["versions"][0]["id"], "1.21.4");
  EXPECT_EQ(core.call("list_versions", R"({"refresh":true})").failure(), "Başka bir işlem veya oyun çalışıyor.");
  EXPECT_TRUE(core.neighbours.jobs.empty());
}

TEST(VersionCommands, InstalledVersionsNameTheQuickProfileOfEachCombination) {
  LoopFixture core;
  const SyntheticVersion version;  // 1.20.1
  core.app().versions = {version.manifest_entry(), official_version("1.21.4")};
  // Both versions are known to the core, but nothing is on disk yet, so being listed does not
  // count as being installed.
  EXPECT_EQ(core.call("list_installed_versions").json, "[]");
  EXPECT_EQ(core.call("is_installed", R"({"mc":"1.20.1","loader":"Vanilla"})").json, "false");

  version.write_installed(core.data.path());
  // The files alone are enough for an entry. `quick_id` stays null until a Quick profile with the
  // same combination exists.
  EXPECT_EQ(core.call("list_installed_versions").json,
            R"([{"mc":"1.20.1","loader":"Vanilla","loader_version":null,"quick_id":null}])");
  const Profile quick = make_profile("Minecraft 1.20.1", ProfileKind::Quick, "1.20.1");
  // The records are changed directly, without another install, so the new id comes from matching
  // the profile to the files already there.
  core.app().records.profiles = {quick};
  EXPECT_EQ(
      core.call("list_installed_versions").json,
      R"([{"mc":"1.20.1","loader":"Vanilla","loader_version":null,"quick_id":")" + quick.id.to_string() + R"("}])");

  EXPECT_EQ(core.call("is_installed", R"({"mc":"1.20.1","loader":"Vanilla","loaderVersion":null})").json, "true");
  // Each of these three differs from the installed combination in one part: the loader, the loader
  // version, or the Minecraft version.
  EXPECT_EQ(core.call("is_installed", R"({"mc":"1.20.1","loader":"Fabric"})").json, "false");
  EXPECT_EQ(core.call("is_installed", R"({"mc":"1.20.1","loader":"Vanilla","loaderVersion":"1"})").json, "false");
  EXPECT_EQ(core.call("is_installed", R"({"mc":"1.21.4","loader":"Vanilla"})").json, "false");

  // Both read while an operation or the game runs.
  core.app().busy = true;
  core.app().running = true;
  // Leaving `loaderVersion` out gives the same result as the explicit null used above.
  EXPECT_EQ(core.call("is_installed", R"({"mc":"1.20.1","loader":"Vanilla"})").json, "true");
}

TEST(VersionCommands, RemovingAVersionThatProfilesUseNeedsAConfirmation) {
  LoopFixture core;
  // One Quick and one custom profile use the version, and the refusal has to name both in the
  // order of the records.
  core.app().records.profiles = {make_profile("Yaz", ProfileKind::Quick, "1.20.1"),
                                 make_profile("Kış", ProfileKind::Custom, "1.20.1")};
  const std::string remove = R"({"mc":"1.20.1","loader":"Vanilla","loaderVersion":null,"confirmed":false})";
  EXPECT_EQ(core.call("remove_version", remove).failure(),
            "Sürüm şu girişler tarafından kullanılıyor: Yaz, Kış. Kaldırmak için açık onay gerekli; dünyalar korunur.");
  // An absent `confirmed` is not read as false: it is an argument error, raised before the core is
  // asked.
  EXPECT_TRUE(core.call_without_core("remove_version", R"({"mc":"1.20.1","loader":"Vanilla"})")
                  .failure()
                  .starts_with("invalid args `confirmed` for command `remove_version`"));
}

TEST(VersionCommands, IsInstalledChecksBothIdsBeforeItAsks) {
  LoopFixture core;
  // One hundred characters is the longest id accepted; the case with one more letter makes 101 and
  // is refused.
  const std::string hundred(100, 'a');
  // The cases are a slash, an empty id, a parent folder, an overlong id, then a slash and a single
  // dot in the loader version. The last two have a valid `mc`, so they show that the second id is
  // checked as well.
  const std::string cases[] = {
      R"({"mc":"1.20/1","loader":"Vanilla"})",
      R"({"mc":"","loader":"Vanilla"})",
      R"({"mc":"..","loader":"Forge"})",
      R"({"mc":")" + hundred + R"(b","loader":"Vanilla"})",
      R"({"mc":"1.20.1","loader":"Forge","loaderVersion":"47.3/0"})",
      R"({"mc":"1.20.1","loader":"Forge","loaderVersion":"."})",
  };
  for (const std::string& arguments : cases) {
    // The same text is expected for either id and whichever loader is named.
    EXPECT_EQ(core.call_without_core("is_installed", arguments).failure(), "Fabric sürüm kimliği geçersiz.")
        << arguments;
  }
  // At exactly the limit the id passes the check, reaches the core and is simply not installed.
  EXPECT_EQ(core.call("is_installed", R"({"mc":")" + hundred + R"(","loader":"Vanilla"})").json, "false");
}

TEST(VersionCommands, AfterAFailedLoadTheListsAnswerTheStatus) {
  FakeHttpsServer server;
  const ScopedHttpTestHooks hooks(server);
  LoopFixture core("Veri klasörü hazırlanamadı");
  // Both lists have to give the load's status, not an empty list that would look like a valid
  // answer.
  for (const std::string command : {"list_installed_versions", "list_version_catalog"}) {
    EXPECT_EQ(core.call(command).failure(), "Veri klasörü hazırlanamadı") << command;
  }
  EXPECT_EQ(core.call("is_installed", R"({"mc":"1.20.1","loader":"Vanilla"})").failure(), "Veri klasörü hazırlanamadı");
  EXPECT_EQ(core.call("install_version", install_arguments("1.20.1")).failure(), "Veri klasörü hazırlanamadı");
  // The catalog has to stop at the failed load as well: no request goes out and no event follows.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(emitted_catalog(core));
}

TEST(VersionCommands, TheCatalogIsAnsweredFromTheCacheAndItsRefreshReachesTheWindow) {
  FakeHttpsServer server;
  const ScopedHttpTestHooks hooks(server);
  // Status 304 means the cached copy is still current, so the refresh has to reuse the manifest
  // written below.
  server.on(kManifestHost, kManifestPath, Answer{.status = 304});
  LoopFixture core;
  write_file(core.data.path() / "version-manifest.json", kManifest);
  // The stored validator belongs to the manifest beside it; both files have to be there before the
  // first call.
  write_file(core.data.path() / "version-manifest-http.json", R"({"etag":"\"v1\"","modified":null})");

  // The call answers from the cache. The refresh reports separately through the event, so the test
  // has to wait for that.
  EXPECT_EQ(core.call("list_version_catalog").json, kCatalog);
  // The event carries the same catalog, and its null warning tells the window that the refresh
  // went well.
  EXPECT_EQ(core.emitter->wait_for("zenvarlauncher://catalog"),
            std::string(R"({"versions":)") + kCatalog + R"(,"warning":null})");
}

TEST(VersionCommands, ACatalogThatCannotBeReadStartsNoRefresh) {
  FakeHttpsServer server;
  const ScopedHttpTestHooks hooks(server);
  server.on(kManifestHost, kManifestPath, Answer{.status = 304});
  LoopFixture core;
  write_file(core.data.path() / "version-manifest.json", "{not json");

  // The broken cache was no base for "not modified": the request went without validators, and
  // the server's bodiless answer could not replace it.
  const std::string failure = core.call("list_version_catalog").failure();
  // The comparison ends at the opening bracket, leaving the reader's own error detail free to
  // vary.
  EXPECT_TRUE(failure.starts_with("Önbellekteki sürüm listesi (" + (core.data.path() / "version-manifest.json").string() +
                                  ") bozuk ve yenisi indirilemedi: Yanıt okunamadı ("))
      << failure;
  // The read asked the server once; a refresh would have asked again.
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_FALSE(emitted_catalog(core));
}

}  // namespace
}  // namespace zenvar
