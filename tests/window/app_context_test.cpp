/*
 * Checks that build_app_context describes one window on the embedded page, with its identity,
 * assets and permissions, or fails without that page, and that is_interface_address tells the
 * interface's own addresses from others.
 */
#include "window/app_context.h"

#include <gtest/gtest.h>

#include "test_asset_set.h"

namespace zenvar {
namespace {

TEST(AppContext, OneWindowOfTheGivenSizeOnTheEmbeddedPage) {
  const testing::TestAssetSet assets({{"/index.html", "<p>"}}, {});
  auto context = build_app_context(assets.set());
  ASSERT_TRUE(context) << context.error().text();
  EXPECT_EQ(context->identity.product_name, "ZenvarLauncher");
  EXPECT_EQ(context->identity.identifier, "com.zenvarlauncher.launcher");
  EXPECT_EQ(context->identity.version, "1.0.0");
  const WindowEntry& window = context->window;
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.title, "ZenvarLauncher");
  EXPECT_EQ(std::pair(window.width, window.height), std::pair(1280, 830));
  EXPECT_EQ(std::pair(window.min_width, window.min_height), std::pair(600, 500));
  EXPECT_EQ(window.content, "zenvar://localhost/index.html");
  // The context points at the caller's asset set instead of copying it, so the set has to outlive
  // the context.
  EXPECT_EQ(context->assets, &assets.set());
  // An exact count, so adding or removing a permitted operation means changing this number too.
  EXPECT_EQ(context->permissions.operations().size(), 102u);
}

TEST(AppContext, FailsWithoutThePage) {
  // Holds a script but no /index.html, which is enough to make the build fail.
  const testing::TestAssetSet assets({{"/assets/app-1.js", "x"}}, {});
  auto context = build_app_context(assets.set());
  ASSERT_FALSE(context);
  EXPECT_EQ(context.error().text(), "Arayüz sayfası bu derlemede yok");
}

TEST(IsInterfaceAddress, OnlyTheEmbeddedInterfacesOrigin) {
  struct Case {
    const char* address;
    bool expected;
  };
  // Scheme and host decide: a port is accepted, while a user name before the host is refused.
  const Case cases[] = {
      {"zenvar://localhost/index.html", true},
      {"zenvar://localhost/", true},
      {"zenvar://localhost:8080/x", true},
      {"zenvar://user@localhost/index.html", false},
      {"zenvar://example.com/", false},
      {"http://127.0.0.1:1420/", false},  // the development server, in a development build only
      {"http://zenvar.localhost/", false},
      {"https://modrinth.com/", false},
      {"file:///etc/passwd", false},
      {"about:blank", false},
      {"not an address", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_interface_address(c.address), c.expected) << c.address;
}

}  // namespace
}  // namespace zenvar
