/*
 * Picks the language of the terminal texts and builds the help and the version line. The help's
 * wording sits in two tables of Turkish strings, which command_line_help passes through translate
 * one by one while it appends to a single string. It uses the texts its caller hands in, while
 * terminal_texts keeps one shared set, made from the locale at its first call.
 */
#include "app/terminal_texts.h"

#include <array>

#include "texts/text_catalogs.h"

namespace zenvar {
namespace {

// Turkish and a catalog that cannot be read both give a NativeTexts without a table, so a read
// error is dropped and the texts stay Turkish instead of stopping the start.
NativeTexts texts_for_locale() {
  const std::span<const EmbeddedText> files = embedded_native_texts();
  const std::string language = language_of_locale(messages_locale(), catalog_languages(files));
  if (language == "tr") return NativeTexts();
  auto table = read_native_text_table(files, language);
  return table ? NativeTexts(std::move(*table)) : NativeTexts();
}

// A line of the help: what is typed, flush with the indent, and what it does below it, further in.
struct HelpEntry {
  std::string_view typed;        // a Turkish text when it names its arguments in words
  std::string_view description;  // a Turkish text
};

// The count is part of the type: an entry more does not compile, while one fewer leaves an empty
// entry that the help would still print.
constexpr std::array<HelpEntry, 7> kOptions{{
    {"--smoke-launch <Minecraft> [--fabric [loader-sürümü]]",
     "Sürümü kurar ve yerel bir test hesabıyla başlatır (--fabric ile bir Fabric profiliyle); oyun kapanınca biter."},
    {"--smoke-install <Minecraft> <yükleyici> [sürüm]",
     "Yükleyiciyi (fabric, quilt, neoforge, forge veya optifine) kurar ve doğrular; oyunu başlatmaz."},
    {"--smoke-loader <Minecraft> <yükleyici> [sürüm]", "Yükleyiciyi kurar ve oyunu onunla başlatır."},
    {"--smoke-zclient", "ZClient istemci modunu kurar ve oyunu onunla başlatır."},
    {"--install-java <8…99>", "Java'nın bu ana sürümünü ZenvarLauncher içine kurar."},
    {"-h, --help", "Bu yardımı gösterir."},
    {"--version", "ZenvarLauncher sürümünü gösterir."},
}};

constexpr std::array<HelpEntry, 4> kEnvironment{{
    {"ZENVARLAUNCHER_DATA_DIR", "Veri klasörü. Göreli bir yol çalışma klasöründen alınır; boş bir değer reddedilir."},
    {"ZLAUNCHER_DATA_DIR", "ZENVARLAUNCHER_DATA_DIR ayarlı değilse veri klasörü."},
    {"APPDATA, XDG_DATA_HOME",
     "ZENVARLAUNCHER_DATA_DIR ve ZLAUNCHER_DATA_DIR ayarlı değilse veri klasörü #ZenvarLauncher olur: APPDATA "
     "ayarlıysa onun içinde, değilse XDG_DATA_HOME mutlak bir yolsa onun içinde, değilse ~/.local/share içinde."},
    {"LC_ALL, LC_MESSAGES, LANG",
     "Bu metinlerin dili: bu sırayla ilk dolu olan. ZenvarLauncher'ın dillerinden biri değilse İngilizce."},
}};

void add_entries(std::string& out, std::span<const HelpEntry> entries, const NativeTexts& texts) {
  for (const HelpEntry& entry : entries) {
    // Option names go through translate too, since some hold Turkish words; "-h, --help" has two
    // spaces before it and its description six.
    out += "  " + texts.translate(entry.typed) + "\n";
    out += "      " + texts.translate(entry.description) + "\n";
  }
}

}  // namespace

const NativeTexts& terminal_texts() {
  // Initialised once even if several threads make the first call, as progress reports can; the
  // reference stays valid for later callers.
  static const NativeTexts texts = texts_for_locale();
  return texts;
}

std::string command_line_help(const NativeTexts& texts) {
  std::string out;
  out += texts.translate("Kullanım: zenvarlauncher [seçenek]") + "\n";
  out += texts.translate("Seçenek verilmezse ZenvarLauncher penceresi açılır.") + "\n\n";
  out += texts.translate("Seçenekler:") + "\n";
  add_entries(out, kOptions, texts);
  // The adjacent literals join before translate sees them, so they are looked up as one text.
  out += "\n" +
         texts.translate("--smoke-… ve --install-java pencere olmadan çalışır, veri klasörünü kilitler, ilerlemesini "
                         "satır satır yazar; başarıda 0, hatada 1 koduyla biter.") +
         "\n\n";
  out += texts.translate("Ortam değişkenleri:") + "\n";
  add_entries(out, kEnvironment, texts);
  return out;
}

// Joined at compile time, so the macro must be a string literal.
std::string version_text() { return "ZenvarLauncher " ZENVARLAUNCHER_VERSION "\n"; }

}  // namespace zenvar
