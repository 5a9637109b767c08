#include "app/terminal_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "texts/text_catalogs.h"

namespace zenvar {
namespace {

std::vector<std::string> help_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

std::string without_indent(const std::string& line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string::npos ? "" : line.substr(first);
}

// The help names every option with its arguments and every variable a player may set.
TEST(CommandLineHelp, NamesEveryOptionAndVariable) {
  const std::string help = command_line_help(NativeTexts());
  for (const char* named :
       {"--smoke-launch <Minecraft> [--fabric [loader-sürümü]]", "--smoke-install <Minecraft> <yükleyici> [sürüm]",
        "--smoke-loader <Minecraft> <yükleyici> [sürüm]", "--smoke-zclient", "--install-java <8…99>", "-h, --help",
        "--version", "ZENVARLAUNCHER_DATA_DIR", "ZLAUNCHER_DATA_DIR", "APPDATA, XDG_DATA_HOME",
        "LC_ALL, LC_MESSAGES, LANG"}) {
    EXPECT_NE(help.find("\n  " + std::string(named) + "\n"), std::string::npos) << named;
  }
  EXPECT_TRUE(help.starts_with("Kullanım: zenvarlauncher [seçenek]\n"));
}

// In every other language no line of the help is left in Turkish: none is a Turkish text the
// catalogs know, and none holds a letter only Turkish uses.
TEST(CommandLineHelp, IsWholeInEveryLanguage) {
  const std::vector<std::string> turkish = help_lines(command_line_help(NativeTexts()));
  for (const std::string& language : catalog_languages(embedded_native_texts())) {
    SCOPED_TRACE(language);
    auto table = read_native_text_table(embedded_native_texts(), language);
    ASSERT_TRUE(table);
    const NativeTexts texts(std::move(*table));
    const std::vector<std::string> lines = help_lines(command_line_help(texts));
    ASSERT_EQ(lines.size(), turkish.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string line = without_indent(lines[i]);
      EXPECT_FALSE(texts.knows(line)) << line;
      for (const char* letter : {"ğ", "ı", "ş", "İ", "Ğ", "Ş"}) EXPECT_EQ(line.find(letter), std::string::npos) << line;
      // Only what is typed as it is stays the same: the options and the variables' names.
      if (line == without_indent(turkish[i]) && !line.empty()) {
        EXPECT_TRUE(line.starts_with("-") || line.find('_') != std::string::npos) << line;
      }
    }
  }
}

}  // namespace
}  // namespace zenvar
