/*
 * Covers the in-memory store of listed servers and their cached statuses, and the opening of a
 * server's links through it. The clock and the link opener are passed in, so the tests move time
 * by hand and record targets instead of starting a browser. A link is looked up by id in the last
 * loaded list, checked, and then handed to the opener. The list and the status cache are
 * independent: replacing one leaves the other as it was.
 */
#include "community/server_store.h"

#include <gtest/gtest.h>

#include <vector>

#include "community/server_links.h"

namespace zenvar {
namespace {

using namespace std::chrono_literals;

Server listed(std::string id, std::optional<std::string> website = std::nullopt,
              std::optional<std::string> discord = std::nullopt) {
  Server server;
  server.id = std::move(id);
  server.name = "Name";
  server.address = "play.example.net";
  server.website = std::move(website);
  server.discord = std::move(discord);
  return server;
}

TEST(ServerStore, LooksUpIdsExactlyInTheLastLoadedList) {
  ServerStore store;
  EXPECT_FALSE(store.find_server_in_list("alpha"));
  auto missing = store.find_server("alpha");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), "Sunucu listede bulunamadı.");
  store.replace_server_list({listed("alpha")});
  EXPECT_TRUE(store.find_server("alpha"));
  EXPECT_FALSE(store.find_server_in_list("Alpha"));
  store.replace_server_list({});
  EXPECT_FALSE(store.find_server_in_list("alpha"));
}

TEST(ServerStore, StatusesStayFreshFor59WholeSeconds) {
  // The store's clock reads this variable by reference, so assigning to it moves time for the
  // store.
  auto now = std::chrono::steady_clock::time_point{} + 1000s;
  ServerStore store([&] { return now; });
  const ServerStatus status{.online = true, .players = 3};
  store.cache_server_status("alpha", status);
  struct Case {
    std::chrono::milliseconds age;
    bool fresh;
  };
  // Age counts in whole seconds: 59999 ms is still 59 and fresh, 60 s is not.
  for (const Case c : {Case{0ms, true}, Case{30s, true}, Case{59999ms, true}, Case{60s, false}, Case{61s, false}}) {
    const auto stored = std::chrono::steady_clock::time_point{} + 1000s;
    now = stored + c.age;
    EXPECT_EQ(store.cached_server_status("alpha").has_value(), c.fresh) << c.age.count();
  }
  // The clock stands at 61 s after the first store here, so a hit proves that storing again
  // replaces both the status and its time.
  store.cache_server_status("alpha", offline_status());
  EXPECT_EQ(store.cached_server_status("alpha"), offline_status());
  // Loading a list never clears the cache.
  store.replace_server_list({});
  EXPECT_TRUE(store.cached_server_status("alpha"));
}

TEST(OpenServerLink, OpensTheAskedLinkOfAListedServer) {
  std::vector<std::string> opened;
  const auto steady = [] { return std::chrono::steady_clock::now(); };
  ServerStore store(steady, [&](const std::string& target) -> Status {
    opened.push_back(target);
    return {};
  });
  // "odd" has the right scheme but no host, so a check of the prefix alone would let it through.
  store.replace_server_list({listed("web", "https://www.example.net/"), listed("odd", "https://")});
  EXPECT_TRUE(open_server_link(store, "web", false));
  EXPECT_EQ(opened, std::vector<std::string>{"https://www.example.net/"});
  // The last argument picks the link: true asks for Discord, false for the website.
  EXPECT_EQ(open_server_link(store, "web", true).error().text(), "Bu sunucu için bağlantı yok.");
  EXPECT_EQ(open_server_link(store, "none", false).error().text(), "Sunucu listede bulunamadı.");
  // A link that is no absolute HTTPS address never reaches the desktop.
  EXPECT_FALSE(open_server_link(store, "odd", false));
  EXPECT_EQ(opened.size(), 1u);
  ServerStore failing(steady, [](const std::string&) -> Status { return fail("xdg-open yok"); });
  failing.replace_server_list({listed("web", "https://www.example.net/")});
  // The opener's own error reaches the caller unchanged.
  EXPECT_EQ(open_server_link(failing, "web", false).error().text(), "xdg-open yok");
}

}  // namespace
}  // namespace zenvar
