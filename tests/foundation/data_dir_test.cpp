#include "foundation/data_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace zenvar {
namespace {

using testing::ScopedEnv;

struct Environment {
  std::optional<std::string> product;
  std::optional<std::string> older_product;
  std::optional<std::string> appdata;
  std::optional<std::string> xdg;
  std::optional<std::string> home;
};

std::filesystem::path resolve_with(const Environment& env) {
  ScopedEnv product("ZENVARLAUNCHER_DATA_DIR", env.product);
  ScopedEnv older("ZLAUNCHER_DATA_DIR", env.older_product);
  ScopedEnv appdata("APPDATA", env.appdata);
  ScopedEnv xdg("XDG_DATA_HOME", env.xdg);
  ScopedEnv home("HOME", env.home);
  return resolve_data_dir();
}

TEST(ResolveDataDir, TheFirstSourceThatIsPresentWins) {
  struct Case {
    Environment env;
    std::filesystem::path expected;
  };
  const Case cases[] = {
      {{"/srv/zl", "/old", "/appdata", "/xdg", "/home/u"}, "/srv/zl"},
      {{"", "/old", "/appdata", "/xdg", "/home/u"}, ""},  // set but empty: the working folder
      {{"relative/dir", {}, {}, {}, {}}, "relative/dir"},
      {{{}, " /old ", "/appdata", {}, "/home/u"}, " /old "},
      {{{}, {}, "/appdata", "/xdg", "/home/u"}, "/appdata/#ZenvarLauncher"},
      {{{}, {}, {}, "/xdg", "/home/u"}, "/xdg/#ZenvarLauncher"},
      {{{}, {}, {}, "relative-xdg", "/home/u"}, "/home/u/.local/share/#ZenvarLauncher"},
      {{{}, {}, {}, {}, "/home/u"}, "/home/u/.local/share/#ZenvarLauncher"},
      {{{}, {}, {}, {}, {}}, "data/#ZenvarLauncher"},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_with(c.env), c.expected);
}

}  // namespace
}  // namespace zenvar
