#include "commands/mod_version_commands.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "commands/platform_command_fixture.h"
#include "mods/mod_manifest_file.h"

namespace zenvar {
namespace {

using nlohmann::json;

class ModVersionCommandsTest : public testing::PlatformCommandsTest {
 protected:
  ModVersionCommandsTest() {
    state_.profiles.push_back(quilt_);
    state_.profiles.push_back(forge_);
  }

  static std::vector<std::string> ids(const json& versions) {
    std::vector<std::string> found;
    for (const json& version : versions) found.push_back(version["id"]);
    return found;
  }

  // A manifest entry of the Fabric profile at that version (the jar itself is never read here).
  static InstalledModEntry entry(std::string project, std::string version, std::string filename) {
    return {.project_id = std::move(project),
            .version_id = std::move(version),
            .filename = std::move(filename),
            .sha512 = std::string(128, 'a'),
            .installed_at = 1'700'000'000,
            .user_selected = true,
            .enabled = true};
  }

  std::vector<std::string> project_paths_asked() const {
    std::vector<std::string> paths;
    for (const auto& request : requests_to(testing::kModrinthApiHost)) paths.push_back(request.path);
    return paths;
  }

  Profile quilt_ = profile_with("1.20.1", Loader::Quilt);
  Profile forge_ = profile_with("1.21.4", Loader::Forge);
};

TEST_F(ModVersionCommandsTest, OffersTheCompatibleVersionsBestFirstForTheProfilesLoader) {
  const json quilt = ok("mods_versions", {{"id", quilt_.id.to_string()}, {"project", "firefly-paths"},
                                          {"includeIncompatible", true}});
  // Fabric's versions suit Quilt; the older release comes before the newer beta.
  EXPECT_EQ(ids(quilt["compatible"]), (std::vector<std::string>{"FfP120Fa", "FfP120Fb"}));
  EXPECT_EQ(quilt["recommended"], "FfP120Fa");
  EXPECT_EQ(ids(quilt["incompatible"]), (std::vector<std::string>{"FfP121Fo"}));
  EXPECT_EQ(quilt["compatible"][0]["changelog"], "Changes of Firefly Paths 2.0.0.");

  // NeoForge's version does not suit Forge.
  const json forge = ok("mods_versions", {{"id", forge_.id.to_string()}, {"project", "lantern-lib"},
                                          {"includeIncompatible", false}});
  EXPECT_EQ(forge, json::parse(R"({"recommended":null,"compatible":[],"incompatible":[]})"));
}

TEST_F(ModVersionCommandsTest, VersionChoiceRefusals) {
  const std::string id = fabric_.id.to_string();
  EXPECT_EQ(failure("mods_versions", {{"id", id}, {"project", "moss-tones"}, {"includeIncompatible", false}}),
            "Yalnızca mod projeleri kurulabilir.");
  const std::size_t asked = count_to(testing::kModrinthApiHost);
  EXPECT_EQ(failure("mods_versions", {{"id", id}, {"project", "firefly paths"}, {"includeIncompatible", false}}),
            "Modrinth kimliği geçersiz.");
  EXPECT_EQ(failure("mods_versions", {{"id", state_.profiles[1].id.to_string()}, {"project", "firefly-paths"},
                                      {"includeIncompatible", false}}),
            "Bu profil mod desteklemiyor; Fabric, Quilt, NeoForge veya Forge profili oluştur.");
  state_.running = true;
  EXPECT_EQ(failure("mods_check_updates", {{"id", id}}), "Önce devam eden işlemi veya oyunu kapatın.");
  EXPECT_EQ(count_to(testing::kModrinthApiHost), asked);
}

// The versions are only read: a job of the core (the Java check that follows a new profile) or the
// game does not refuse them, while unreadable records still do.
TEST_F(ModVersionCommandsTest, VersionsAreReadWhileTheCoreIsBusy) {
  const json arguments = {{"id", quilt_.id.to_string()}, {"project", "firefly-paths"}, {"includeIncompatible", false}};
  state_.busy = true;
  state_.running = true;
  EXPECT_EQ(ok("mods_versions", arguments)["recommended"], "FfP120Fa");
  // What reads or changes the profile's files still waits.
  state_.running = false;
  EXPECT_EQ(failure("mods_check_updates", {{"id", quilt_.id.to_string()}}), "Önce devam eden işlemi veya oyunu kapatın.");
  state_.load_failed = true;
  EXPECT_EQ(failure("mods_versions", arguments), "Önce devam eden işlemi veya oyunu kapatın.");
}

TEST_F(ModVersionCommandsTest, UpdatesFollowTheBestCompatibleVersionAndLeaveCurseForgeEntriesAlone) {
  EXPECT_EQ(ok("mods_check_updates", {{"id", fabric_.id.to_string()}}), json::array());  // no manifest yet

  ASSERT_TRUE(write_mod_manifest(
      game_dir(fabric_),
      {entry("LntrnLb1", "LnLb121N", "lantern-lib-1.1.0-neoforge.jar"),  // no longer compatible
       entry("FrflyPt1", "FfP120Fb", "firefly-paths-2.1.0-beta.jar"),    // newer than the best release
       entry("cf-238010", "cf-4700101", "moss-tones-cf-1.0.jar")}));
  const json updates = ok("mods_check_updates", {{"id", fabric_.id.to_string()}});
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0]["project_id"], "LntrnLb1");
  EXPECT_EQ(updates[0]["current"], "LnLb121N");
  EXPECT_EQ(updates[0]["update"]["id"], "LnLb120F");  // older, but the installed one no longer fits
  for (const std::string& path : project_paths_asked()) EXPECT_EQ(path.find("cf-"), std::string::npos) << path;

  // One project that cannot be read fails the whole check.
  server_.on(testing::kModrinthApiHost, "/v2/project/FrflyPt1", testing::Answer{.status = 503, .body = "{}"});
  advance(std::chrono::minutes(5));
  EXPECT_EQ(failure("mods_check_updates", {{"id", fabric_.id.to_string()}}),
            "Modrinth isteği başarısız (HTTP 503 Service Unavailable). Lütfen daha sonra tekrar deneyin.");
}

}  // namespace
}  // namespace zenvar
