/*
 * Exercises the two commands that create a game profile. create_wizard_profile is answered
 * straight from the core's turns, while create_configured_profile starts a job and stays
 * unanswered until that job ends or its reply is dropped. The fixture pairs a core loop, turned by
 * hand, with an AnswerBox that holds the configured command's pending answer. Tests of a started
 * job follow one order: dispatch and turn twice, take the job, run it or stand in for it, then
 * wait on the box. Refusal tests check the exact Turkish text and that no profile or job was left
 * behind.
 */
#include "commands/profile_creation_commands.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>

#include "commands/dispatch_fixture.h"
#include "core/profile_jobs.h"
#include "core/test_app.h"
#include "foundation/digest.h"
#include "foundation/uuid.h"
#include "profiles/profile_folders.h"
#include "support/fake_https_server.h"

namespace zenvar {
namespace {

using testing::AnswerBox;
using testing::LoopFixture;
using testing::make_invocation;
using testing::official_version;

// The length sits between the two commands' limits: the wizard refuses this name, the configured
// command accepts it and refuses one of 44 characters.
const std::string kThirtyThree = "Otuz üç karakterlik bir profil ad";  // 33 characters, 35 bytes

// rest lands in front of the appearance key, so a non-empty rest must end with a comma. The values
// are pasted in without JSON escaping; a quote or backslash in name would break the text.
std::string wizard_arguments(const std::string& name, const std::string& version, const std::string& rest = "") {
  return R"({"name":")" + name + R"(","versionId":")" + version + R"(","loader":"Vanilla",)" + rest +
         R"("appearance":{"description":"Hafta sonu dünyası"}})";
}

// Unlike in wizard_arguments, rest follows the last fixed key here, so it must begin with a comma.
// An empty rest leaves out confirmed, which the command requires.
std::string configured_arguments(const std::string& name, const std::string& rest) {
  return R"({"name":")" + name + R"(","versionId":"1.21.4","loader":"Vanilla")" + rest + "}";
}

class ProfileCreationTest : public ::testing::Test {
 protected:
  // One known version is enough: 1.21.4 can be chosen, and 1.21.5 serves as the unsupported one.
  ProfileCreationTest() { core.app().versions = {official_version("1.21.4")}; }

  // Dispatches create_configured_profile and lets the core start its job (two requests).
  void start_configured(const std::string& arguments) {
    // A failed ASSERT leaves only this helper, not the test that called it. The test would then go
    // on to take_job, where at(0) throws when no job was queued.
    ASSERT_TRUE(core.dispatcher->dispatch(make_invocation("create_configured_profile", arguments, box.resolver())));
    core.loop->turn(std::chrono::seconds(30));  // Snapshot
    core.loop->turn(std::chrono::seconds(30));  // CreateConfiguredProfile
    ASSERT_EQ(core.neighbours.jobs.size(), 1u);
  }
  // Moves the job out but leaves its emptied entry in the list, so call it once per started job.
  job::ConfiguredProfile take_job() { return std::move(std::get<job::ConfiguredProfile>(core.neighbours.jobs.at(0))); }

  LoopFixture core;
  AnswerBox box;
};

TEST_F(ProfileCreationTest, TheWizardCreatesAVanillaProfileWithTheBuiltInPictures) {
  const auto answer = core.call("create_wizard_profile", wizard_arguments("  Hafta sonu  ", "1.21.4"), 2);
  ASSERT_TRUE(answer.succeeded) << answer.json;
  const auto state = nlohmann::json::parse(answer.json)["state"];
  ASSERT_EQ(state["profiles"].size(), 1u);
  const auto& profile = state["profiles"][0];
  EXPECT_EQ(state["selected_profile"], profile["id"]);
  // The two spaces on either side of the given name are trimmed before it is stored.
  EXPECT_EQ(profile["name"], "Hafta sonu");
  EXPECT_EQ(profile["loader"], "Vanilla");
  EXPECT_TRUE(profile["loader_version"].is_null());
  // The arguments held just a description; both pictures were absent and are filled in with the
  // built-in ones.
  EXPECT_EQ(profile["appearance"],
            nlohmann::json::parse(R"({"description":"Hafta sonu dünyası","icon":"builtin:profile-icon",)"
                                  R"("background":"builtin:profile-background"})"));
  EXPECT_EQ(state["status"], "Oyun profili oluşturuldu. Dosyalar ilk oynayışta doğrulanıp indirilir.");
}

TEST_F(ProfileCreationTest, TheWizardRefusesBeforeItAsksTheCoreToCreate) {
  struct Case {
    std::string arguments;
    std::string failure;
  };
  // Each case breaks one rule: name length, known version, no loader version for Vanilla, and PNG
  // pictures. The third passes its extra key with the trailing comma that wizard_arguments needs.
  const Case cases[] = {
      {wizard_arguments(kThirtyThree, "1.21.4"), "Metin alanı geçersiz."},
      {wizard_arguments("Ana", "1.21.5"), "Desteklenen bir Minecraft sürümü seçin."},
      {wizard_arguments("Ana", "1.21.4", R"("loaderVersion":"0.16.9",)"), "Vanilla için yükleyici sürümü verilmez."},
      {R"({"name":"Ana","versionId":"1.21.4","loader":"Vanilla","appearance":{"icon":"data:image/gif;base64,R0lG"}})",
       "Görsel PNG olarak hazırlanmalı."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(core.call("create_wizard_profile", c.arguments).failure(), c.failure);
  }
  EXPECT_TRUE(core.app().records.profiles.empty());

  // busy and running are raised one at a time, which shows that either flag alone is enough to
  // refuse. Both give the same text.
  core.app().busy = true;
  EXPECT_EQ(core.call("create_wizard_profile", wizard_arguments("Ana", "1.21.4")).failure(),
            "Başka bir işlem çalışıyor veya kayıtlar okunamadı.");
  core.app().busy = false;
  core.app().running = true;
  EXPECT_EQ(core.call("create_wizard_profile", wizard_arguments("Ana", "1.21.4")).failure(),
            "Başka bir işlem çalışıyor veya kayıtlar okunamadı.");
  EXPECT_TRUE(core.app().records.profiles.empty());
}

TEST_F(ProfileCreationTest, AConfiguredProfileIsAnsweredOnlyOnceItsJobHasEnded) {
  start_configured(configured_arguments(kThirtyThree, R"(,"confirmed":false)"));
  // Two turns have started the job, yet the command must still be silent: an answer now would
  // report a profile that does not exist yet.
  EXPECT_TRUE(box.answers().empty());

  // The worker runs here on the test's own thread, so the job has finished before the loop turns
  // again and the zero wait below is enough to pick up its end.
  configured_profile_worker(take_job());
  core.loop->turn(std::chrono::milliseconds(0));  // the job's end reaches the waiting command
  core.loop->turn(std::chrono::seconds(30));      // its fresh Snapshot
  const auto answer = box.wait();
  ASSERT_TRUE(answer.succeeded) << answer.json;
  const auto state = nlohmann::json::parse(answer.json)["state"];
  // The state comes from a snapshot taken after the job, so it must show the core free again and
  // the new profile both listed and selected.
  EXPECT_FALSE(state["busy"].get<bool>());
  ASSERT_EQ(state["profiles"].size(), 1u);
  EXPECT_EQ(state["profiles"][0]["name"], kThirtyThree);
  EXPECT_EQ(state["selected_profile"], state["profiles"][0]["id"]);
}

TEST_F(ProfileCreationTest, AConfiguredProfileWhoseJobFailsAnswersTheJobsError) {
  // Explicit nulls for loaderVersion and planId count the same as leaving the keys out, as the
  // neighbouring tests do.
  start_configured(configured_arguments("Ana", R"(,"loaderVersion":null,"planId":null,"confirmed":false)"));
  job::ConfiguredProfile job = take_job();
  // The worker is never run; the test sends the job's closing event itself. That makes the failure
  // text exact, and the command must pass it on unchanged.
  job.events.send(event::ProfileInstalled{std::unexpected(std::string("Profil klasörü oluşturulamadı: disk dolu"))});
  core.loop->turn(std::chrono::milliseconds(0));
  EXPECT_EQ(box.wait().failure(), "Profil klasörü oluşturulamadı: disk dolu");
  EXPECT_TRUE(core.app().records.profiles.empty());
}

TEST_F(ProfileCreationTest, AConfiguredProfileWhoseJobEndsWithoutAResultSaysSo) {
  start_configured(configured_arguments("Ana", R"(,"confirmed":false)"));
  // Dropping the reply is what wakes the waiting command, so no further turn of the loop is
  // needed. The command then has its own text, because the job gave none.
  core.app().completion_reply.reset();  // the core lets go of the job's answer without one
  EXPECT_EQ(box.wait().failure(), "Profil oluşturma işlemi kapandı.");
}

TEST_F(ProfileCreationTest, AConfiguredProfileWhoseJobCannotStartAnswersTheCoresText) {
  core.neighbours.refuse_jobs = true;
  const auto answer = core.call("create_configured_profile", configured_arguments("Ana", R"(,"confirmed":false)"), 2);
  // Compared with the core's status instead of a literal, since the command has to repeat whatever
  // the core reported.
  EXPECT_EQ(answer.failure(), core.app().status);
  // A job that never started must not leave the core marked busy, or later operations would be
  // refused.
  EXPECT_FALSE(core.app().busy);
}

TEST_F(ProfileCreationTest, AConfiguredProfileRefusesAPlanAndAConfirmationWithoutOne) {
  struct Case {
    std::string arguments;
    std::string failure;
  };
  // A well-formed id that was never stored in this fixture, so a case that gets as far as the plan
  // lookup fails there.
  const std::string plan = R"("planId":"67e55044-10b1-426f-9247-bb680e5fe0c8",)";
  // The texts reveal the order of the checks. The same unknown plan gives the Fabric text with
  // Quilt and the consent text with confirmed false; only Fabric with confirmed true reaches the
  // store and learns that the plan is missing.
  const Case cases[] = {
      {configured_arguments("Ana", R"(,"confirmed":true)"), "Onaylanacak mod planı verilmedi."},
      {R"({"name":"Ana","versionId":"1.21.4","loader":"Quilt",)" + plan + R"("confirmed":true})",
       "Performans paketi Fabric gerektirir."},
      {R"({"name":"Ana","versionId":"1.21.4","loader":"Fabric",)" + plan + R"("confirmed":true})",
       "Mod planı yok veya daha önce kullanılmış; listeyi yeniden alın."},
      {R"({"name":"Ana","versionId":"1.21.4","loader":"Fabric",)" + plan + R"("confirmed":false})",
       "Mod indirmesi için açık kullanıcı onayı gerekli."},
      {configured_arguments("Kırk bir karakterlik çok uzun bir profil adı", R"(,"confirmed":false)"),
       "Metin alanı geçersiz."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(core.call("create_configured_profile", c.arguments).failure(), c.failure);
  }
  // confirmed has no default: leaving it out is an argument error, not a silent false.
  EXPECT_TRUE(core.call_without_core("create_configured_profile", configured_arguments("Ana", ""))
                  .failure()
                  .starts_with("invalid args `confirmed` for command `create_configured_profile`"));

  core.app().running = true;
  EXPECT_EQ(core.call("create_configured_profile", configured_arguments("Ana", R"(,"confirmed":false)")).failure(),
            "Başka bir işlem veya oyun çalışıyor.");
  // Covers all the refusals above, not just the last one: none of them may have queued a job.
  EXPECT_TRUE(core.neighbours.jobs.empty());
}

TEST_F(ProfileCreationTest, AConfiguredFabricProfileCarriesItsPerformancePlanOnce) {
  const std::string plan = core.store_performance_plan("1.21.4");
  // Both calls use the same plan id and differ in the loader alone, so the second can succeed only
  // if the first left the plan in the store.
  const auto arguments = [&](const std::string& loader) {
    return R"({"name":"Ana","versionId":"1.21.4","loader":")" + loader +
           R"(","loaderVersion":"0.16.9","planId":")" + plan + R"(","confirmed":true})";
  };
  // Refused before the store is touched: the plan stays for the Fabric profile.
  EXPECT_EQ(core.call("create_configured_profile", arguments("Quilt")).failure(),
            "Performans paketi Fabric gerektirir.");

  start_configured(arguments("Fabric"));
  const job::ConfiguredProfile job = take_job();
  EXPECT_EQ(job.profile.loader, Loader::Fabric);
  ASSERT_TRUE(job.plan);
  EXPECT_EQ(job.plan->minecraft_version, "1.21.4");
  // Starting the job took the plan out of the store, so a second take with the same id and version
  // must fail. This is what stops one confirmation from installing twice.
  const Result<PerformancePlan> again = core.performance_plans->take(*Uuid::parse(plan), "1.21.4", true);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text(), "Mod planı yok veya daha önce kullanılmış; listeyi yeniden alın.");
  // The job is held here and never run, so nothing else would end the command.
  core.app().completion_reply.reset();  // ends the waiting command
  EXPECT_EQ(box.wait().failure(), "Profil oluşturma işlemi kapandı.");
}

// A pack whose mods arrive slowly, the player cancels while the first one downloads: the running
// job stops at once, the command answers the cancel, and neither a listed profile nor any folder
// of it stays behind.
TEST_F(ProfileCreationTest, ACancelDuringAPackInstallStopsItAndLeavesNoProfile) {
  testing::FakeHttpsServer server;
  // Declared after the server and therefore destroyed before it, so the hooks never outlive what
  // they point to.
  const testing::ScopedHttpTestHooks hooks(server);
  server.on("meta.fabricmc.net", "/v2/versions/loader/1.21.4",
            testing::Answer{.body = R"([{"loader":{"version":"0.16.10","stable":true}}])"});
  PerformancePlan plan{.minecraft_version = "1.21.4"};
  // 256 KiB sent in 1024-byte pieces makes 256 pieces; at 50 ms apiece one jar takes about 12.8
  // seconds, leaving ample time for the cancel to land in the middle of it.
  const testing::Body jar = testing::Body::pattern(256 * 1024, 7);
  for (const std::string name : {"slow-one", "slow-two", "slow-three"}) {
    const std::string path = "/data/AAAAAAAA/versions/BBBBBBBB/" + name + ".jar";
    // A piece every 50 ms: the whole pack would take well over a minute.
    server.on("cdn.modrinth.com", path, testing::Answer{.body = jar, .piece_size = 1024, .pause = std::chrono::milliseconds(50)});
    // Size and SHA-1 are computed from the very body the server sends, so a mismatch cannot be
    // what ends the install.
    plan.mods.push_back(PerformancePackMod{
        .project_id = "AAAAAAAA", .title = name, .version_id = "BBBBBBBB", .version = "1.0", .filename = name + ".jar",
        .size = jar.size(),
        .file = ModrinthFile{.filename = name + ".jar", .url = "https://cdn.modrinth.com" + path, .size = jar.size(),
                             .primary = true,
                             .hashes = {.sha1 = hex_digest(DigestAlgorithm::Sha1, jar.read(0, jar.size()))}}});
  }
  const std::string plan_id = store_performance_plan(*core.performance_plans, plan).value().plan_id.to_string();
  start_configured(R"({"name":"Paket","versionId":"1.21.4","loader":"Fabric","planId":")" + plan_id +
                   R"(","confirmed":true})");
  job::ConfiguredProfile job = take_job();
  // Copied before the job moves into the thread, because the folder checks at the end need the id.
  const Uuid id = job.profile.id;
  // The worker needs its own thread here: this one has to keep turning the loop so that the cancel
  // is handled while the download runs.
  std::thread running(configured_profile_worker, std::move(job));
  while (server.requests().size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a mod is on its way

  // A second box, because the first still waits for the answer to the create command.
  AnswerBox cancelled;
  ASSERT_TRUE(core.dispatcher->dispatch(make_invocation("cancel_operation", "{}", cancelled.resolver())));
  // The job's own events wake the core too: turn until the cancel itself has been answered.
  while (cancelled.answers().empty()) core.loop->turn(std::chrono::milliseconds(50));
  EXPECT_TRUE(cancelled.wait().succeeded);
  running.join();  // the job sees the cancel inside the download
  // Delivers the job's end if the turns above have not done so already. Joining first guarantees
  // that it was sent, and that the worker is done with the folders checked below.
  core.loop->turn(std::chrono::milliseconds(0));

  EXPECT_EQ(box.wait().failure(), "İşlem iptal edildi.");
  // One request for the loader list and one for the first jar.
  EXPECT_EQ(server.requests().size(), 2u);  // the other mods were never asked for
  EXPECT_TRUE(core.app().records.profiles.empty());
  EXPECT_FALSE(core.app().busy);
  // Both places are checked, the final folder and the staging one, each named after the profile
  // id.
  EXPECT_FALSE(std::filesystem::exists(core.data / "instances" / id.to_string()));
  EXPECT_FALSE(std::filesystem::exists(core.data / ".install-staging" / id.to_string()));
}

// Builds its own core with a load error instead of using the fixture. The wizard answers its
// general text, while the configured command repeats the load error itself.
TEST(ProfileCreationCommands, AfterAFailedLoadTheWizardAndTheConfiguredProfileRefuse) {
  LoopFixture core("Veri klasörü hazırlanamadı");
  EXPECT_EQ(core.call("create_wizard_profile", wizard_arguments("Ana", "1.21.4")).failure(),
            "Başka bir işlem çalışıyor veya kayıtlar okunamadı.");
  EXPECT_EQ(core.call("create_configured_profile", configured_arguments("Ana", R"(,"confirmed":false)")).failure(),
            "Veri klasörü hazırlanamadı");
}

}  // namespace
}  // namespace zenvar
