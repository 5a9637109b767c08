#include "foundation/shell_open.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/support_links.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr const char* kLinkRefused = "Harici bağlantı onaylı bir HTTPS alan adına ait değil.";

// Stands in for the desktop: records every target it is handed.
struct RecordingOpener {
  std::vector<std::string> targets;
  DesktopOpener opener() {
    return [this](const std::string& target) -> Status {
      targets.push_back(target);
      return {};
    };
  }
};

TEST(OpenInExplorer, OpensTheCanonicalPathOfAFolderInside) {
  TempDir root;
  fs::create_directories(root / "data");
  RecordingOpener desktop;
  ASSERT_TRUE(open_in_explorer(root / "data", root / "data" / "new" / "folder", desktop.opener()));
  ASSERT_TRUE(open_in_explorer(root / "data", root / "data", desktop.opener()));
  EXPECT_EQ(desktop.targets, (std::vector<std::string>{fs::canonical(root / "data" / "new" / "folder").string(),
                                                         fs::canonical(root / "data").string()}));
}

TEST(OpenInExplorer, AFolderOutsideIsNotOpened) {
  TempDir root;
  fs::create_directories(root / "data");
  RecordingOpener desktop;
  auto opened = open_in_explorer(root / "data", root / "data" / ".." / "other", desktop.opener());
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().text(), "Klasör launcher veri alanı dışında.");
  EXPECT_TRUE(desktop.targets.empty());
}

TEST(OpenInExplorer, TheOpenersFailureIsTheResult) {
  TempDir root;
  auto opened = open_in_explorer(root.path(), root.path(), [](const std::string&) -> Status {
    return fail("Masaüstünün açma aracı (xdg-open) bulunamadı.");
  });
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().text(), "Masaüstünün açma aracı (xdg-open) bulunamadı.");
}

TEST(OpenExternalLink, EachLinkHostOpensAndTheAddressIsHandedOnUnchanged) {
  const char* hosts[] = {
      "youtu.be",          "youtube.com",       "www.youtube.com",    "vimeo.com",
      "github.com",        "optifine.net",      "modrinth.com",       "adoptium.net",
      "www.adoptium.net",  "minecraft.net",     "www.minecraft.net",  "microsoft.com",
      "www.microsoft.com", "www.oracle.com",    "www.curseforge.com", "open.spotify.com",
  };
  for (const char* host : hosts) {
    RecordingOpener desktop;
    const std::string address = std::string("https://") + host + "/Some%20Path?q=a+b&x=%2F#Part";
    ASSERT_TRUE(open_external_link(address, desktop.opener())) << host;
    EXPECT_EQ(desktop.targets, std::vector<std::string>{address});
  }
  // The host compares after the address is parsed, so letter case in it does not matter.
  RecordingOpener desktop;
  EXPECT_TRUE(open_external_link("HTTPS://Modrinth.COM/mod/sodium?version=1.21", desktop.opener()));
  EXPECT_EQ(desktop.targets, std::vector<std::string>{"HTTPS://Modrinth.COM/mod/sodium?version=1.21"});
}

TEST(OpenExternalLink, RefusedAddresses) {
  const std::string long_path(4097 - std::string("https://modrinth.com/").size(), 'a');
  const std::string refused[] = {
      "https://modrinth.com:8443/mod/sodium",
      "https://user@modrinth.com/mod/sodium",
      "https://user:secret@modrinth.com/mod/sodium",
      "https://:secret@modrinth.com/",
      "http://modrinth.com/mod/sodium",
      "ftp://modrinth.com/",
      "https://oracle.com/java/",
      "https://curseforge.com/minecraft",
      "https://api.modrinth.com/v2/project/x",
      "https://modrinth.com.evil.example/",
      "https://example.com/",
      "https://modrinth.com/" + long_path,
      "https://modrinth.com/a\tb",
      "https://modrinth.com/a\nb",
      "https://modrinth.com/a\rb",
      "https://modrinth.com/a\x7f",
      "https://modrinth.com/a\xc2\x85",
      "modrinth.com/mod/sodium",
      "/mod/sodium",
      "",
  };
  for (const std::string& address : refused) {
    RecordingOpener desktop;
    auto opened = open_external_link(address, desktop.opener());
    ASSERT_FALSE(opened) << address;
    EXPECT_EQ(opened.error().text(), kLinkRefused) << address;
    EXPECT_TRUE(desktop.targets.empty()) << address;
  }
}

TEST(OpenExternalLink, LengthLimitIsInclusive) {
  const std::string prefix = "https://modrinth.com/";
  RecordingOpener desktop;
  EXPECT_TRUE(open_external_link(prefix + std::string(4096 - prefix.size(), 'a'), desktop.opener()));
  EXPECT_FALSE(open_external_link(prefix + std::string(4097 - prefix.size(), 'a'), desktop.opener()));
  EXPECT_EQ(desktop.targets.size(), 1u);
}

TEST(OpenExternalLink, TheDefaultPortIsNoExplicitPort) {
  RecordingOpener desktop;
  EXPECT_TRUE(open_external_link("https://modrinth.com:443/", desktop.opener()));
}

TEST(OpenExternalLink, TheBrowsersFailureIsTheResult) {
  auto opened = open_external_link("https://github.com/", [](const std::string&) -> Status {
    return fail("No such file or directory");
  });
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().text(), "No such file or directory");
}

TEST(SupportLinks, TheBuiltInRecordIsEmptyAndMatchesNoHost) {
  const SupportRecord& record = builtin_support_record();
  EXPECT_EQ(record.discord, "");
  EXPECT_EQ(record.website, "");
  EXPECT_EQ(record.presence, "");
  EXPECT_FALSE(is_support_link_text(std::nullopt));
  EXPECT_FALSE(is_support_link_text(""));
  EXPECT_FALSE(is_support_link_text("discord.gg"));
}

TEST(SupportLinks, TheHostsOfTheChatAndWebsiteLinksMatch) {
  const SupportRecord record{.discord = "https://discord.gg/abc", .website = "https://Zenvar.Example/help",
                             .presence = "https://presence.example/"};
  EXPECT_TRUE(is_support_link_text(record, "discord.gg"));
  EXPECT_TRUE(is_support_link_text(record, "zenvar.example"));
  EXPECT_FALSE(is_support_link_text(record, "presence.example"));
  EXPECT_FALSE(is_support_link_text(record, "www.discord.gg"));
  EXPECT_FALSE(is_support_link_text(record, std::nullopt));
  // An empty link matches nothing, not even an empty host.
  EXPECT_FALSE(is_support_link_text(SupportRecord{.discord = "", .website = "https://zenvar.example/"}, ""));
}

TEST(IsAppOrigin, OnlyTheWebViewsOwnOrigin) {
  struct Case {
    const char* address;
    bool expected;
  };
  const Case cases[] = {
      {"zenvar://localhost/index.html", true},
      {"zenvar://localhost:5173/settings?x=1#top", true},
      {"ZENVAR://LOCALHOST/", true},
      // The window serves nothing over HTTP: no HTTP address is its own.
      {"http://zenvar.localhost/index.html", false},
      {"http://zenvar.localhost:80/", false},
      {"http://zenvar.localhost:8080/", false},
      {"https://zenvar.localhost/", false},
      {"zenvar://user@localhost/", false},
      {"zenvar://user:pass@localhost/", false},
      {"http://user@zenvar.localhost/", false},
      {"http://:pass@zenvar.localhost/", false},
      {"zenvar://example.com/", false},
      {"zenvar://zenvar.localhost/", false},
      {"http://localhost/", false},
      {"http://evil.zenvar.localhost/", false},
      {"https://modrinth.com/", false},
  };
  for (const Case& c : cases) {
    auto url = Url::parse(c.address);
    ASSERT_TRUE(url) << c.address << ": " << url.error().text();
    EXPECT_EQ(is_app_origin(*url), c.expected) << c.address;
  }
}

}  // namespace
}  // namespace zenvar
