// The loader-version lists of each service and the texts fetched from the loader hosts, against
// loopback fakes of the services.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/clients.h"
#include "loaders/fabric_services.h"
#include "loaders/forge_versions.h"
#include "loaders/loader_dispatch.h"
#include "loaders/optifine_builds.h"
#include "support/fake_https_server.h"

namespace zenvar {
namespace {

using testing::Answer;
using testing::Body;

// Checks how the version list of each loader service is read, ordered and given a default, and
// which error text a bad answer produces. Each test registers an answer for a host and path on the
// loopback server and then calls a fetch, list or pick function; registering the same path again
// replaces the answer. versions_of turns a list into plain strings, so one comparison covers
// order, dropped duplicates and stability. Where an input must be refused before any network use,
// the test compares the server's request count before and after.
std::vector<std::string> versions_of(const LoaderList& list) {
  std::vector<std::string> versions;
  // An unstable entry gets a question mark: 0.17.0-beta.1 becomes "0.17.0-beta.1?", while a stable
  // 0.16.10 stays as it is.
  for (const LoaderVersion& entry : list.versions) versions.push_back(entry.version + (entry.stable ? "" : "?"));
  return versions;
}

class LoaderLists : public ::testing::Test {
 protected:
  testing::FakeHttpsServer server_;
  // Declared after server_ because it is built from it; members are destroyed in reverse order, so
  // the hooks go before the server they refer to.
  testing::ScopedHttpTestHooks hooks_{server_};
};

TEST_F(LoaderLists, FabricKeepsTheServicesOrderAndQuiltSortsByStability) {
  server_.on("meta.fabricmc.net", "/v2/versions/loader/1.21.4", Answer{.body = R"([
    {"loader":{"version":"0.17.0-beta.1"}},{"loader":{"version":"0.16.10","stable":true}},
    {"loader":{"version":"0.16.10","stable":false}},{"loader":{"version":"0.16.9","stable":true}}])"});
  // No loader given means Fabric. The second 0.16.10 is dropped and the first keeps its stable
  // flag.
  const LoaderList fabric = fetch_loader_versions("1.21.4", std::nullopt).value();
  EXPECT_EQ(versions_of(fabric), (std::vector<std::string>{"0.17.0-beta.1?", "0.16.10", "0.16.9"}));
  // The default is the first stable entry, not simply the first one.
  EXPECT_EQ(fabric.default_version, "0.16.10");
  // A version named by the caller is accepted even when it isn't stable.
  EXPECT_EQ(pick_stable_loader(fabric_service(), "1.21.4", "0.17.0-beta.1").value(), "0.17.0-beta.1");

  server_.on("meta.quiltmc.org", "/v3/versions/loader/1.21.4", Answer{.body = R"([
    {"loader":{"version":"0.26.4","stable":false}},{"loader":{"version":"0.27.0-beta.1","stable":true}},
    {"loader":{"version":"0.26.10"}}])"});
  // Quilt's stable flag has no say here: 0.26.4 is sent as false yet counts as stable, and the
  // beta is sent as true yet doesn't. Order goes by number, so 0.26.10 comes before 0.26.4.
  const LoaderList quilt = fetch_loader_versions("1.21.4", Loader::Quilt).value();
  EXPECT_EQ(versions_of(quilt), (std::vector<std::string>{"0.27.0-beta.1?", "0.26.10", "0.26.4"}));
  EXPECT_EQ(quilt.default_version, "0.26.10");

  struct Case {
    const char* answer;
    const char* error;
  };
  const Case cases[] = {
      {R"({"loader":{}})", "Fabric loader listesi geçersiz"},
      {R"([{"loader":{"version":"0.16/1"}}])", "Fabric sürüm kimliği geçersiz."},
      {R"([{"loader":{"version":"0.17.0-beta.1"}}])",
       "Bu Minecraft sürümü için kararlı Fabric loader bulunamadı."},
  };
  // The three answers are an object where a list belongs, a version containing a slash, and a list
  // with no stable entry to pick.
  for (const Case& c : cases) {
    server_.on("meta.fabricmc.net", "/v2/versions/loader/1.21.4", Answer{.body = c.answer});
    auto picked = pick_stable_loader(fabric_service(), "1.21.4", std::nullopt);
    // An unexpected success yields the picked version, which matches none of the error texts, so
    // one comparison covers both outcomes.
    EXPECT_EQ(picked ? *picked : picked.error().text(), c.error) << c.answer;
  }
  EXPECT_EQ(fetch_loader_versions("1.21.4", Loader::Vanilla).error().text(), "Vanilla için yükleyici sürümü yoktur.");
}

TEST_F(LoaderLists, ForgeTakesItsPromotedVersionAndNeoForgeItsNewestStableOne) {
  server_.on("maven.minecraftforge.net", "/net/minecraftforge/forge/maven-metadata.xml",
             Answer{.body = "<versions><version>1.20.1-47.9.2</version><version>1.20.1-47.10.0</version>"
                            "<version>1.20.1-47.9.2</version><version>1.20.1-47.2.0</version></versions>"});
  server_.on("files.minecraftforge.net", "/net/minecraftforge/forge/promotions_slim.json",
             Answer{.body = R"({"promos":{"1.20.1-recommended":"47.2.0","1.20.1-latest":"47.10.0"}})"});
  // Sorted by number with the repeated 47.9.2 dropped; compared as text, 47.9.2 would wrongly lead
  // 47.10.0.
  const LoaderList forge = fetch_forge_versions(Loader::Forge, "1.20.1").value();
  EXPECT_EQ(versions_of(forge), (std::vector<std::string>{"47.10.0", "47.9.2", "47.2.0"}));
  // The recommended promotion wins over both the latest one and the newest in the list.
  EXPECT_EQ(forge.default_version, "47.2.0");
  // A promoted version that the list lacks is ignored.
  server_.on("files.minecraftforge.net", "/net/minecraftforge/forge/promotions_slim.json",
             Answer{.body = R"({"promos":{"1.20.1-recommended":"47.1.0"}})"});
  EXPECT_EQ(fetch_forge_versions(Loader::Forge, "1.20.1").value().default_version, "47.10.0");

  server_.on("maven.neoforged.net", "/api/maven/versions/releases/net/neoforged/neoforge",
             Answer{.body = R"({"versions":["21.1.1-beta","21.1.77","21.0.167",5]})"});
  // The middle number ties a NeoForge version to its game: 21.1.x belongs to 1.21.1, so 21.0.167
  // is left out. The bare number 5 in the answer is skipped without failing the list.
  const LoaderList neoforge = fetch_forge_versions(Loader::NeoForge, "1.21.1").value();
  EXPECT_EQ(versions_of(neoforge), (std::vector<std::string>{"21.1.77", "21.1.1-beta?"}));
  // 1.21 has no patch number and matches 21.0.x; 1.21.2 would need a 21.2.x, which the answer
  // doesn't have.
  EXPECT_EQ(pick_forge_version(Loader::NeoForge, "1.21", std::nullopt).value(), "21.0.167");
  EXPECT_EQ(pick_forge_version(Loader::NeoForge, "1.21.2", std::nullopt).error().text(),
            "Bu Minecraft sürümü için NeoForge bulunamadı.");
  server_.on("maven.neoforged.net", "/api/maven/versions/releases/net/neoforged/neoforge",
             Answer{.body = R"({"versions":5})"});
  EXPECT_EQ(fetch_forge_versions(Loader::NeoForge, "1.21.1").error().text(), "NeoForge sürüm listesi geçersiz");
  // A version with a slash must be refused before anything is asked of the server, so the count
  // may not move.
  const std::size_t requests = server_.requests().size();
  EXPECT_EQ(pick_forge_version(Loader::Forge, "1.20.1", "47.2.0/x").error().text(), "Fabric sürüm kimliği geçersiz.");
  EXPECT_EQ(server_.requests().size(), requests);
}

// Covers the two limits on loader texts, their size and the addresses they may come from,
// including where a redirect leads.
TEST_F(LoaderLists, LoaderTextsAreCappedAndComeOnlyFromTheLoaderHosts) {
  auto client = loader_http_client().value();
  // One body sits exactly at the limit of 512 bytes and the other a single byte over, so the limit
  // itself is still allowed.
  server_.on("maven.minecraftforge.net", "/a.sha1", Answer{.body = std::string(512, 'a')});
  server_.on("maven.minecraftforge.net", "/b.sha1", Answer{.body = std::string(513, 'a')});
  EXPECT_EQ(fetch_loader_text(client, "https://maven.minecraftforge.net/a.sha1", 512).value().size(), 512u);
  EXPECT_EQ(fetch_loader_text(client, "https://maven.minecraftforge.net/b.sha1", 512).error().text(),
            "Yanıt okunamadı (https://maven.minecraftforge.net/b.sha1): Yükleyici yanıtı çok büyük.");
  const std::size_t requests = server_.requests().size();
  // Each address breaks one rule: an unlisted host, plain http, and a listed host on another port.
  for (const char* address : {"https://evil.example.org/a.sha1", "http://maven.minecraftforge.net/a.sha1",
                              "https://maven.minecraftforge.net:8443/a.sha1"}) {
    EXPECT_EQ(fetch_loader_text(client, address, 512).error().text(),
              "Yükleyici adresi izin verilen alan adlarının dışında.")
        << address;
  }
  // The refusals came from the address check alone; no request reached the server.
  EXPECT_EQ(server_.requests().size(), requests);
  // The first address is allowed, so the request is made and the refusal comes only at the
  // redirect's target. The text is searched for because the error carries more around it.
  server_.on("maven.minecraftforge.net", "/c.sha1", testing::redirect_to(302, "https://evil.example.org/c.sha1"));
  EXPECT_NE(fetch_loader_text(client, "https://maven.minecraftforge.net/c.sha1", 512)
                .error()
                .text()
                .find("Yükleyici yönlendirmesi izin verilen alan adlarının dışında."),
            std::string::npos);

  // A Fabric answer is read up to 16 MiB.
  server_.on("meta.fabricmc.net", "/v2/versions/loader/1.21.4", Answer{.body = Body::pattern(kFabricAnswerCap + 1)});
  // The body is one byte over the cap, and the error names the address as well as the reason.
  EXPECT_EQ(list_fabric_loaders(fabric_service(), "1.21.4").error().text(),
            "Yanıt okunamadı (https://meta.fabricmc.net/v2/versions/loader/1.21.4): Fabric yanıtı çok büyük.");
}

TEST_F(LoaderLists, OptiFineListsStableBuildsFirstNewestFirst) {
  server_.on("bmclapi2.bangbang93.com", "/optifine/1.20.1", Answer{.body = R"([
    {"type":"HD_U","patch":"H9","filename":"OptiFine_1.20.1_HD_U_H9.jar"},
    {"type":"HD_U","patch":"J1_pre","filename":"preview_OptiFine_1.20.1_HD_U_J1_pre.jar"},
    {"type":"HD_U","patch":"I6","filename":"OptiFine_1.20.1_HD_U_I6.jar"},
    {"type":"HD_U","patch":"I6","filename":"Preview_OptiFine_1.20.1_HD_U_I6.jar"},
    {"type":"HD.U","patch":"X1","filename":"x.jar"}])"});
  // J1_pre is the newest by letter but goes last as a preview. The second I6 is dropped without
  // costing the first its stable mark, and the type containing a dot is left out.
  const LoaderList list = list_optifine_builds("1.20.1").value();
  EXPECT_EQ(versions_of(list), (std::vector<std::string>{"HD_U+I6", "HD_U+H9", "HD_U+J1_pre?"}));
  EXPECT_EQ(list.default_version, "HD_U+I6");
  // As with Fabric, a preview is accepted when it is named.
  EXPECT_EQ(pick_optifine_build("1.20.1", "HD_U+J1_pre").value(), "HD_U+J1_pre");
  server_.on("bmclapi2.bangbang93.com", "/optifine/1.20.1", Answer{.body = "[]"});
  // An empty list is a valid answer, so the failure comes from having nothing to pick and not from
  // reading it.
  EXPECT_EQ(pick_optifine_build("1.20.1", std::nullopt).error().text(),
            "Bu Minecraft sürümü için kararlı OptiFine bulunamadı.");
  // One byte more than 2 MiB.
  server_.on("bmclapi2.bangbang93.com", "/optifine/1.20.1", Answer{.body = Body::pattern(2 * 1024 * 1024 + 1)});
  EXPECT_EQ(list_optifine_builds("1.20.1").error().text(),
            "Yanıt okunamadı (https://bmclapi2.bangbang93.com/optifine/1.20.1): OptiFine listesi çok büyük.");
}

}  // namespace
}  // namespace zenvar
