/*
 * Drives the Modrinth search, project and picture commands through the dispatcher and reads either
 * the JSON they answer or their failure text. The request counts of the fake hosts are the second
 * half of most checks: they tell a refusal made before any request, or an answer from the cache,
 * from one that went over the network. The arguments of a search come from one helper that starts
 * with a complete record, so a case states just what differs.
 */
#include "commands/modrinth_browse_commands.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "commands/platform_command_fixture.h"
#include "fake_services/discover_services.h"
#include "foundation/base64.h"
#include "support/test_images.h"

namespace zenvar {
namespace {

using nlohmann::json;

class ModrinthBrowseCommandsTest : public testing::PlatformCommandsTest {
 protected:
  // The base constructor has already run, so these answers are added to a server that serves the
  // mod sets.
  ModrinthBrowseCommandsTest() { testing::serve_discover_services(server_); }

  // The changes are laid over a valid record: a key already there is replaced and a new one is
  // added. With {"limit", 0} the other three keys keep their defaults, while {"page", 2} gives a
  // record of five keys.
  static json search(const json& changes = json::object()) {
    json record = {{"query", ""}, {"sort", "relevance"}, {"offset", 0}, {"limit", 20}};
    record.update(changes);
    return {{"search", record}};
  }
};

TEST_F(ModrinthBrowseCommandsTest, SearchesWithoutCategoriesAndReadsAProjectWithItsMembersAndVersions) {
  // The record holds neither project_type nor categories here, which shows that both may be left
  // out.
  const json mods = ok("mods_search", search());
  EXPECT_EQ(mods["total_hits"], 3);
  EXPECT_EQ(mods["hits"][0]["slug"], testing::kHostileProjectSlug);
  const json packs = ok("mods_search", search({{"project_type", "resourcepack"}, {"categories", {"utility"}}}));
  EXPECT_EQ(packs["hits"][0]["slug"], "moss-tones");

  const json page = ok("mods_project", {{"project", "thorn-bloom"}});
  EXPECT_EQ(page["project"]["body"], testing::thorn_bloom_description());  // passed on as it came
  EXPECT_EQ(page["creators"][0]["user"]["username"], "bramble-folk");
  EXPECT_EQ(page["versions"][0]["id"], "ThB120F1");
  EXPECT_EQ(core_requests_, 0u);  // browsing never asks the core
}

TEST_F(ModrinthBrowseCommandsTest, RefusesBadSearchesAndProjectIdsWithoutAskingModrinth) {
  struct Case {
    std::string command;
    json arguments;
    std::string text;
  };
  // The case without a query writes its record by hand, because search() puts that key in whatever
  // the changes are.
  const Case cases[] = {
      {"mods_search", search({{"limit", 0}}), "Arama sınırları geçersiz."},
      {"mods_search", search({{"limit", 101}}), "Arama sınırları geçersiz."},
      {"mods_search", search({{"offset", 100001}}), "Arama sınırları geçersiz."},
      {"mods_search", search({{"sort", "stars"}}), "Sıralama geçersiz."},
      {"mods_search", search({{"project_type", "plugin"}}), "İçerik türü geçersiz."},
      {"mods_search", search({{"page", 2}}), "unknown field `page`"},
      {"mods_search", {{"search", {{"sort", "relevance"}, {"offset", 0}, {"limit", 20}}}}, "missing field `query`"},
      {"mods_project", {{"project", "thorn.bloom"}}, "Modrinth kimliği geçersiz."},
      {"mods_project", {{"project", ""}}, "Modrinth kimliği geçersiz."},
      {"mods_project", json::object(), "missing required key project"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.arguments.dump());
    const std::string text = failure(c.command, c.arguments);
    // The expected text may stand anywhere in the failure, so an argument error can be given by
    // its telling part, such as the name of the unknown field.
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
  }
  EXPECT_EQ(count_to(testing::kModrinthApiHost), 0u);
}

TEST_F(ModrinthBrowseCommandsTest, AFailedMembersReadFailsTheProjectRatherThanAnsweringPart) {
  // Just the members path is replaced. The project and its versions are still served, so the 500
  // in the failure can come from this one request.
  server_.on(testing::kModrinthApiHost, "/v2/project/thorn-bloom/members", testing::Answer{.status = 500, .body = "{}"});
  EXPECT_EQ(failure("mods_project", {{"project", "thorn-bloom"}}),
            "Modrinth isteği başarısız (HTTP 500 Internal Server Error). Lütfen daha sonra tekrar deneyin.");
}

TEST_F(ModrinthBrowseCommandsTest, FetchesAPictureFromAnAllowedHostOnceAndRefusesOthersUnasked) {
  const json image = ok("mods_fetch_image", {{"url", testing::kThornBloomGallery}});
  EXPECT_EQ(image["mime"], "image/png");
  // Compared after decoding, so the picture's bytes have to arrive unchanged and not merely as
  // some valid PNG.
  EXPECT_EQ(base64_decode(image["data"].get<std::string>()).value(), testing::encode_png(320, 180, testing::PngPixels::Rgb8));
  EXPECT_EQ(ok("mods_fetch_image", {{"url", testing::kThornBloomGallery}}), image);
  EXPECT_EQ(count_to(testing::kModrinthCdnHost), 1u);  // the second came from the cache

  // The first URL names another host. The second is a known icon's address, which its query makes
  // more than 4100 characters long.
  for (const std::string& url : {std::string("https://tracker.example.net/pixel.png"),
                                 std::string(testing::kThornBloomIcon) + "?" + std::string(4100, 'a')}) {
    EXPECT_EQ(failure("mods_fetch_image", {{"url", url}}), "Görsel güvenlik nedeniyle engellendi");
  }
  // Counts the requests to every host, so a request to the refused host would show too. The one
  // request is the gallery picture fetched above.
  EXPECT_EQ(server_.requests().size(), 1u);
}

}  // namespace
}  // namespace zenvar
