/*
 * Assembles the description of the program and its window, and decides which addresses count as
 * the interface. Building stops at the first failure, so a returned context has both a page and
 * resolved permissions. The address the window loads and the address check have to stay in step;
 * one build macro switches the first to the development server and makes the second accept it as
 * well.
 */
#include "window/app_context.h"

#include <algorithm>

#include "foundation/shell_open.h"
#include "foundation/url.h"

namespace zenvar {
namespace {

#ifdef ZENVARLAUNCHER_UI_DEV_SERVER
// scripts/ui-dev serves the interface from Vite here, with the development policy.
constexpr std::string_view kDevelopmentServer = "http://127.0.0.1:1420/";

// Compares the parsed parts, not the text, so any path on the server passes, while "localhost" or
// another port does not.
bool is_development_server(const Url& url) {
  return !url.has_credentials() && url.scheme() == "http" && url.host() == "127.0.0.1" && url.port() == 1420;
}
#endif

std::string interface_content() {
#ifdef ZENVARLAUNCHER_UI_DEV_SERVER
  return std::string(kDevelopmentServer);
#else
  return std::string(kAppScheme) + "://" + std::string(kAppHost) + "/index.html";
#endif
}

}  // namespace

Result<AppContext> build_app_context(const AssetSet& assets, std::span<const std::string_view> test_hook_commands) {
  const bool has_page = std::ranges::any_of(assets.assets, [](const EmbeddedAsset& asset) { return asset.key == "/index.html"; });
  if (!has_page) return fail("Arayüz sayfası bu derlemede yok");
  auto permissions = resolve_launcher_permissions(test_hook_commands);
  if (!permissions) return std::unexpected(permissions.error());
  // The context keeps only a pointer to the asset set, so the set must outlive it.
  return AppContext{
      .identity = {.product_name = "ZenvarLauncher", .identifier = "com.zenvarlauncher.launcher", .version = "1.0.0"},
      .window = {.label = std::string(kMainWindowLabel),
                 .title = "ZenvarLauncher",
                 .width = 1280,
                 .height = 830,
                 .min_width = 600,
                 .min_height = 500,
                 .content = interface_content()},
      .assets = &assets,
      .permissions = std::move(*permissions),
  };
}

bool is_interface_address(std::string_view address) {
  auto url = Url::parse(address);
  if (!url) return false;
#ifdef ZENVARLAUNCHER_UI_DEV_SERVER
  if (is_development_server(*url)) return true;
#endif
  return is_app_origin(*url);
}

}  // namespace zenvar
