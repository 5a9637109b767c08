#include "texts/native_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "texts/text_catalogs.h"

namespace zenvar {
namespace {

NativeTexts texts_in(const std::string& language) {
  if (language == "tr") return NativeTexts();
  auto table = read_native_text_table(embedded_native_texts(), language);
  if (!table) ADD_FAILURE() << "no catalog for " << language;
  return table ? NativeTexts(std::move(*table)) : NativeTexts();
}

// The interface's translateNative gives each case the same text (translation_cases.test.ts); a
// case with a "rule" is one that rule decides.
TEST(NativeTexts, ShowTheSharedCasesAsTheInterfaceShowsThem) {
  std::ifstream file(ZENVAR_TRANSLATION_CASES);
  ASSERT_TRUE(file) << ZENVAR_TRANSLATION_CASES;
  const nlohmann::json cases = nlohmann::json::parse(file);
  ASSERT_GE(cases.size(), 20u);
  std::map<std::string, NativeTexts> languages;
  for (const nlohmann::json& c : cases) {
    const std::string language = c.at("language");
    const std::string text = c.at("text");
    SCOPED_TRACE(language + ": " + text + (c.contains("rule") ? " (" + c.at("rule").get<std::string>() + ")" : ""));
    if (!languages.contains(language)) languages.emplace(language, texts_in(language));
    EXPECT_EQ(languages.at(language).translate(text), c.at("shown").get<std::string>());
  }
}

std::string shown_values(const std::optional<std::vector<std::pair<std::string, std::string_view>>>& values) {
  if (!values) return "(none)";
  std::string out;
  for (const auto& [name, value] : *values) out += (out.empty() ? "" : " ") + name + "=[" + std::string(value) + "]";
  return out;
}

TEST(NativeTexts, TemplatesTakeWholeTextsAsTheInterfaceSplitsThem) {
  struct Case {
    std::string source;
    std::string text;
    std::string values;
  };
  const Case cases[] = {
      {"Kütüphaneler: {done} / {total}", "Kütüphaneler: 12 / 340", "done=[12] total=[340]"},
      {"Kütüphaneler: {done} / {total}", "Kütüphaneler: 12 / 340 ", "(none)"},
      {"Kütüphaneler: {done} / {total}", "xKütüphaneler: 1 / 2", "(none)"},
      {"Kütüphaneler: {done} / {total}", "Kütüphaneler:  / 2", "(none)"},
      // The first placeholder takes the fewest characters the rest allows.
      {"{x}/{y}", "a/b/c", "x=[a] y=[b/c]"},
      {"{a} ve {b}.", "x ve y ve z.", "a=[x] b=[y ve z]"},
      {"{a}{b}", "xyz", "a=[x] b=[yz]"},
      // Placeholders side by side part at a character's end, never inside it (where the
      // interface's strings could cut one outside the Basic Multilingual Plane in two).
      {"{a}{b}", "şy", "a=[ş] b=[y]"},
      {"{a}{b}", "🙂y", "a=[🙂] b=[y]"},
      // The fewest first, unless that leaves a value's round brackets out of pairs: a cause in
      // brackets keeps its own, up to the bracket that closes the one the message opened.
      {"Profil oluşturulamadı ({error}); yeni klasör temizlenemedi: {path}",
       "Profil oluşturulamadı (Profil oluşturulamadı (E1); yeni klasör temizlenemedi: /a); yeni klasör temizlenemedi: /b",
       "error=[Profil oluşturulamadı (E1); yeni klasör temizlenemedi: /a] path=[/b]"},
      {"Profil oluşturulamadı ({error}); yeni klasör temizlenemedi: {path}",
       "Profil oluşturulamadı (Sunucu adı çözümlenemedi (x)); yeni klasör temizlenemedi: /b",
       "error=[Sunucu adı çözümlenemedi (x)] path=[/b]"},
      // A last value in pairs decides where the value before it ends.
      {"Sunucu HTTP {error} yanıtı verdi ({address})", "Sunucu HTTP a yanıtı verdi (b) yanıtı verdi (c)",
       "error=[a yanıtı verdi (b)] address=[c]"},
      {"Aynı mod iki kez kurulamaz: {file} ile {path} aynı mod kimliğini ({name}) taşıyor.",
       "Aynı mod iki kez kurulamaz: (a ile b).jar ile /p aynı mod kimliğini (d) taşıyor.",
       "file=[(a ile b).jar] path=[/p] name=[d]"},
      // No way keeps them in pairs: the shortest values, as without brackets.
      {"Profil oluşturulamadı ({error}); yeni klasör temizlenemedi: {path}",
       "Profil oluşturulamadı (a); yeni klasör temizlenemedi: /x(", "error=[a] path=[/x(]"},
      {"Profil oluşturulamadı ({error}); yeni klasör temizlenemedi: {path}",
       "Profil oluşturulamadı (a)); yeni klasör temizlenemedi: /x", "error=[a)] path=[/x]"},
      // One value takes the rest, brackets or not.
      {"Sunucuya bağlanılamadı ({address})", "Sunucuya bağlanılamadı (a) (b)", "address=[a) (b]"},
      // A value never starts or ends with white space, so a placeholder takes more instead.
      {"{a}: {b}", "x : y: z", "a=[x : y] b=[z]"},
      {"{a}: {b}", "x:  y: z", "a=[x:  y] b=[z]"},
      {"{a} / {b}", "1 / 2 / 3", "a=[1] b=[2 / 3]"},
      {"A: {x}", "A:  x", "(none)"},
      {"A: {x}", "A: \u00a0x", "(none)"},
      {"A: {x}", "A: x\u3000", "(none)"},
      {"A: {x}", "A: x\u2009y", "x=[x\u2009y]"},
      {"A: {x}", "A: 🙂", "x=[🙂]"},
      {"Klasör açılamadı: {error}", "Klasör açılamadı: birinci satır\nikinci satır", "error=[birinci satır\nikinci satır]"},
      // Nothing of the source is a pattern but its placeholders.
      {"a.b (c)? {x}", "a.b (c)? 1", "x=[1]"},
      {"a.b (c)? {x}", "aXb (c)? 1", "(none)"},
      {"{x y} {z}", "{x y} 1", "z=[1]"},
      {"Sabit metin.", "Sabit metin.", ""},
      {"Sabit metin.", "Sabit metin", "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " | " + c.text);
    EXPECT_EQ(shown_values(match_template(compile_template(c.source), c.text)), c.values);
  }
}

TEST(NativeTexts, FillOnlyThePlaceholdersGiven) {
  EXPECT_EQ(fill_placeholders("{name} ({name}) {other} {} {x y}", {{"name", "a"}, {"name", "b"}}), "b (b) {other} {} {x y}");
  EXPECT_EQ(fill_placeholders("{path}", {{"path", "{name}"}, {"name", "x"}}), "{name}");
}

// Each level of an error on its own: a level in another system's words stays, and the levels
// after it are still shown in the language.
TEST(NativeTexts, TranslateEachLevelOfAnError) {
  const Error error("ZenvarLauncher başlatılamadı",
                    Error("Pencere modülü yüklenemedi", Error("libgtk-3.so.0: cannot open shared object file",
                                                              Error("Erişim izni yok."))));
  EXPECT_EQ(texts_in("en").translate(error),
            "ZenvarLauncher could not start: The window module could not be loaded: libgtk-3.so.0: cannot open "
            "shared object file: Permission denied.");
  EXPECT_EQ(NativeTexts().translate(error), error.text());
  EXPECT_EQ(texts_in("de").translate(Error("Sürüm bulunamadı")), "Version nicht gefunden");
}

// Every fixed sentence of the native side before a cause, in every language: translated level
// by level (the command line's errors) and as the text the window gets, it reads the same, and
// no full stop of any script stands before a colon that joins a cause.
TEST(NativeTexts, JoinEverySentenceToItsCauseWithoutItsFullStop) {
  for (const std::string& language : catalog_languages(embedded_native_texts())) {
    auto table = read_native_text_table(embedded_native_texts(), language);
    ASSERT_TRUE(table);
    std::vector<std::string> sentences;
    for (const std::string& text : table->native) {
      if (text.ends_with('.') && compile_template(text).names.empty()) sentences.push_back(text);
    }
    ASSERT_FALSE(sentences.empty());
    const NativeTexts texts(std::move(*table));
    std::vector<std::string> wrong;
    for (const std::string& sentence : sentences) {
      const Error error(sentence, Error("Tarayıcı açılamadı", Error("Erişim izni yok.")));
      const std::string by_levels = texts.translate(error);
      const std::string whole = texts.translate(error.text());
      const bool full_stop = std::ranges::any_of(std::array<std::string_view, 3>{".: ", "。: ", "।: "},
                                                 [&](std::string_view mark) { return by_levels.contains(mark); });
      if (full_stop || whole != by_levels) wrong.push_back(error.text() + "\n  " + by_levels + "\n  " + whole);
    }
    EXPECT_TRUE(wrong.empty()) << language << ": " << wrong.size() << " sentences, the first:\n" << wrong.front();
  }
}

// A text nested deeper than any the native side writes is followed only so far, without
// running out of stack.
TEST(NativeTexts, StopFollowingATextNestedBeyondAnyRealOne) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "Kaydedilemedi: ";
  text += "Erişim izni yok.";
  const std::string shown = texts_in("en").translate(text);
  EXPECT_TRUE(shown.starts_with("Could not save: Could not save: ")) << shown.substr(0, 100);
  EXPECT_TRUE(shown.ends_with("Kaydedilemedi: Erişim izni yok."));
}

TEST(TextCatalogs, EveryLanguageButTurkishHasItsCatalog) {
  const std::vector<std::string> languages = catalog_languages(embedded_native_texts());
  EXPECT_EQ(languages, (std::vector<std::string>{"de", "en", "es", "fr", "hi", "it", "pl", "pt", "ru"}));
  for (const std::string& language : languages) {
    SCOPED_TRACE(language);
    const auto table = read_native_text_table(embedded_native_texts(), language);
    ASSERT_TRUE(table);
    EXPECT_GT(table->catalog.size(), 1000u);
    EXPECT_GT(table->templates.size(), 100u);
    EXPECT_TRUE(table->native.contains("Masaüstü ekranına bağlanılamadı"));
  }
  EXPECT_FALSE(read_native_text_table(embedded_native_texts(), "tr"));
  EXPECT_FALSE(read_native_text_table(embedded_native_texts(), "xx"));
  // A file that is not what the build writes gives no table, never a half one.
  const std::vector<EmbeddedText> broken{{"templates.json", "not brotli", 40}, {"en.json", "not brotli", 40}};
  EXPECT_FALSE(read_native_text_table(broken, "en"));
}

TEST(TextCatalogs, TheLocaleNamesTheLanguageElseEnglish) {
  const std::vector<std::string> languages = catalog_languages(embedded_native_texts());
  const std::pair<std::string, std::string> cases[] = {
      {"de_DE.UTF-8", "de"}, {"ru_RU.UTF-8", "ru"}, {"pt_BR.UTF-8@latin", "pt"}, {"RU_ru", "ru"},
      {"de@euro", "de"},     {"hi_IN", "hi"},       {"tr_TR.UTF-8", "tr"},       {"tr", "tr"},
      {"C", "en"},           {"C.UTF-8", "en"},     {"POSIX", "en"},             {"", "en"},
      {"ja_JP.UTF-8", "en"}, {"d", "en"},           {"deu", "en"},
  };
  for (const auto& [locale, language] : cases) EXPECT_EQ(language_of_locale(locale, languages), language) << locale;
}

TEST(TextCatalogs, MessagesFollowLcAllThenLcMessagesThenLang) {
  struct Case {
    std::optional<std::string> lc_all, lc_messages, lang;
    std::string locale;
  };
  const Case cases[] = {
      {"ru_RU.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8"},
      {std::nullopt, "de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8"},
      {"", "de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8"},
      {std::nullopt, std::nullopt, "fr_FR.UTF-8", "fr_FR.UTF-8"},
      {"", "", "fr_FR.UTF-8", "fr_FR.UTF-8"},
      {std::nullopt, std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    const testing::ScopedEnv lc_all("LC_ALL", c.lc_all);
    const testing::ScopedEnv lc_messages("LC_MESSAGES", c.lc_messages);
    const testing::ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(messages_locale(), c.locale);
  }
}

}  // namespace
}  // namespace zenvar
