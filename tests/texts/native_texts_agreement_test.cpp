// The command line shows each native text as the window does, in every language: the table of
// what the interface's translateNative shows (ui/src/texts/native/native_translation_table.ts:
// every native text in a native template's {error}, with and without its full stop, every such
// text that more than one reading could take, texts nested and chained past the rules' limits,
// and texts made at random of nested and chained native texts, brackets and outside words) is
// written by the interface's own rules just before these tests run, so a rule or a limit changed
// on one side only fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "texts/native_texts.h"
#include "texts/text_catalogs.h"

namespace zenvar {
namespace {

// The FNV-1a digest (32 bits) of the text's bytes, as the table's writer makes it of UTF-8.
std::uint32_t text_digest(std::string_view text) {
  std::uint32_t digest = 0x811c9dc5;
  for (const char c : text) digest = (digest ^ static_cast<unsigned char>(c)) * 0x01000193;
  return digest;
}

const nlohmann::json& interface_table() {
  static const nlohmann::json table = [] {
    std::ifstream file(ZENVAR_NATIVE_TRANSLATIONS);
    if (!file) {
      ADD_FAILURE() << ZENVAR_NATIVE_TRANSLATIONS
                    << " is missing: CTest writes it first (the test ui_native_translations) whenever these tests run";
      return nlohmann::json::object();
    }
    return nlohmann::json::parse(file);
  }();
  return table;
}

class NativeTextsAgreement : public testing::TestWithParam<std::string> {};

TEST_P(NativeTextsAgreement, ShowEveryTextAsTheInterfaceShowsIt) {
  const std::string& language = GetParam();
  const nlohmann::json& table = interface_table();
  ASSERT_TRUE(table.contains("languages") && table.contains("cases"));
  const auto languages = table.at("languages").get<std::vector<std::string>>();
  const auto column = std::ranges::find(languages, language);
  ASSERT_NE(column, languages.end()) << "the interface's table has no " << language;
  const std::size_t index = column - languages.begin();
  auto catalog = read_native_text_table(embedded_native_texts(), language);
  ASSERT_TRUE(catalog);
  const NativeTexts texts(std::move(*catalog));

  std::size_t compared_whole = 0;
  std::vector<std::string> differences;
  for (const nlohmann::json& entry : table.at("cases")) {
    const std::string text = entry.at(0);
    const std::string shown = texts.translate(text);
    const bool whole = entry.at(1).get<std::size_t>() == index;
    if (whole) ++compared_whole;
    if (whole && shown != entry.at(2).get<std::string>()) {
      differences.push_back(text + "\n  here:      " + shown + "\n  interface: " + entry.at(2).get<std::string>());
    } else if (text_digest(shown) != entry.at(3).at(index).get<std::uint32_t>()) {
      differences.push_back(text + "\n  here:      " + shown + "\n  interface: something else");
    }
  }
  // A table cut short by a broken writer would agree on nothing.
  EXPECT_GT(table.at("cases").size(), 5000u);
  EXPECT_GT(compared_whole, 500u);
  std::string shown_differences;
  for (std::size_t i = 0; i < std::min<std::size_t>(differences.size(), 20); ++i) shown_differences += differences[i] + "\n";
  EXPECT_TRUE(differences.empty()) << differences.size() << " texts shown otherwise than by the interface in "
                                   << language << ", the first:\n"
                                   << shown_differences;
}

// Every language with a catalog, and the interface's table has each of them.
INSTANTIATE_TEST_SUITE_P(EveryLanguage, NativeTextsAgreement,
                         testing::ValuesIn(catalog_languages(embedded_native_texts())),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace zenvar
