/*
 * Checks how the data folder is chosen from environment variables, and when an empty choice is
 * refused. Both tests are tables: a row sets the variables, calls the function under test and
 * compares the result with the row's expected value. An unset variable and one set to an empty
 * string are different inputs, so the fields are optional strings.
 */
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

// The five guards live until the return value has been built, so the lookup runs with this row's
// values in place.
std::filesystem::path resolve_with(const Environment& env) {
  ScopedEnv product("ZENVARLAUNCHER_DATA_DIR", env.product);
  ScopedEnv older("ZLAUNCHER_DATA_DIR", env.older_product);
  ScopedEnv appdata("APPDATA", env.appdata);
  ScopedEnv xdg("XDG_DATA_HOME", env.xdg);
  ScopedEnv home("HOME", env.home);
  return resolve_data_dir();
}

// A relative choice is taken from the working folder, whichever source made it.
TEST(ResolveDataDir, TheFirstSourceThatIsPresentWins) {
  const std::filesystem::path working = std::filesystem::current_path();
  struct Case {
    Environment env;
    std::filesystem::path expected;
  };
  // Paths compare element by element without being normalised, so "../old" must come back with its
  // dots, and the empty choice without a trailing slash. A relative XDG_DATA_HOME is passed over:
  // "relative-xdg" gives the folder under HOME.
  const Case cases[] = {
      {{"/srv/zl", "/old", "/appdata", "/xdg", "/home/u"}, "/srv/zl"},
      {{"", "/old", "/appdata", "/xdg", "/home/u"}, working},  // set but empty: the working folder
      {{"relative/dir", {}, {}, {}, {}}, working / "relative/dir"},
      {{{}, "../old", "/appdata", {}, "/home/u"}, working / "../old"},
      {{{}, " /old ", "/appdata", {}, "/home/u"}, working / " /old "},
      {{{}, {}, "/appdata", "/xdg", "/home/u"}, "/appdata/#ZenvarLauncher"},
      {{{}, {}, "appdata", "/xdg", "/home/u"}, working / "appdata/#ZenvarLauncher"},
      {{{}, {}, {}, "/xdg", "/home/u"}, "/xdg/#ZenvarLauncher"},
      {{{}, {}, {}, "relative-xdg", "/home/u"}, "/home/u/.local/share/#ZenvarLauncher"},
      {{{}, {}, {}, {}, "/home/u"}, "/home/u/.local/share/#ZenvarLauncher"},
      {{{}, {}, {}, {}, {}}, working / "data/#ZenvarLauncher"},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_with(c.env), c.expected);
}

TEST(CheckDataDirVariables, TheFirstVariableSetMayNotBeEmpty) {
  struct Case {
    std::optional<std::string> product;
    std::optional<std::string> older_product;
    std::string error;  // none when the choice is accepted
  };
  // The first variable that is set decides: an empty older one passes behind "rel/data", while an
  // empty newer one is refused although "/old" follows.
  const Case cases[] = {
      {{}, {}, ""},
      {"rel/data", "", ""},
      {"/srv/zl", {}, ""},
      {"", "/old",
       "ZENVARLAUNCHER_DATA_DIR ortam değişkeni boş; veri klasörünün yolunu verin ya da değişkeni kaldırın."},
      {{}, "", "ZLAUNCHER_DATA_DIR ortam değişkeni boş; veri klasörünün yolunu verin ya da değişkeni kaldırın."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product.value_or("(unset)") + " / " + c.older_product.value_or("(unset)"));
    ScopedEnv product("ZENVARLAUNCHER_DATA_DIR", c.product);
    ScopedEnv older("ZLAUNCHER_DATA_DIR", c.older_product);
    const Status checked = check_data_dir_variables();
    EXPECT_EQ(checked ? "" : checked.error().text(), c.error);
  }
}

}  // namespace
}  // namespace zenvar
