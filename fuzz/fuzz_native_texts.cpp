// The matching of the native side's texts against the catalogs' templates (texts/native_texts.h):
// any text, a service's answer or a system's error among them, as a message or inside another
// one's cause, nested as deep as it likes. An input holding a zero byte is a template of its own
// before it and a text after it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "texts/native_texts.h"

namespace {

// Templates of every shape the catalogs have: fixed ends or placeholders at either end, an
// {error} that nests, in brackets too, placeholders side by side, a line break, texts that differ
// only by their opening.
const std::vector<std::pair<std::string, std::string>>& entries() {
  static const std::vector<std::pair<std::string, std::string>> all = {
      {"Kaydedilemedi: {error}", "Could not save: {error}"},
      {"Oturum kaldırılamadı: {error}", "Could not remove the session: {error}"},
      {"Kütüphaneler: {done} / {total}", "Libraries: {done} / {total}"},
      {"{name} indiriliyor…", "Downloading {name}…"},
      {"{name} ile uyumsuz: {file}", "Incompatible with {name}: {file}"},
      {"{name} kurulum adımı başarısız ({error}):\n{shown}", "{name} install step failed ({error}):\n{shown}"},
      {"Fabric profili oluşturuldu ({name}), ancak mod planı hazırlanamadı: {error}. Hiçbir mod indirilmedi.",
       "Fabric profile created ({name}), but no mod plan: {error}. Nothing was downloaded."},
      {"{name}{version}", "{version}{name}"},
      {"{error} Java yönetimi bölümünü kullanın.", "{error} Use Java management."},
      {"Erişim izni yok.", "Permission denied."},
      {"Uyumlu mod sürümü bulunamadı.", "No compatible mod version found."},
      {"Masaüstü ekranına bağlanılamadı", "Could not connect to the desktop display"},
      {"Profil oluşturulamadı ({error}); yeni klasör temizlenemedi: {path}",
       "Could not create the profile ({error}); the new folder could not be cleaned up: {path}"},
      {"Sunucu HTTP {error} yanıtı verdi ({address})", "The server answered HTTP {error} ({address})"},
      {"Giriş yanıtında {name} alanı eksik.", "The sign-in answer lacks the field {name}."},
      {"{name} alanı eksik.", "The field {name} is missing."},
  };
  return all;
}

// The templates in the order the interface's build writes them: the longer fixed opening first.
zenvar::NativeTexts texts_of(bool translated) {
  zenvar::NativeTextTable table;
  for (const auto& [source, translation] : entries()) {
    table.catalog.emplace(source, translated ? translation : source);
    table.native.insert(source);
    if (!zenvar::compile_template(source).names.empty()) table.templates.push_back(source);
  }
  std::ranges::stable_sort(table.templates, std::greater{},
                           [](const std::string& source) { return zenvar::compile_template(source).fixed.front().size(); });
  return zenvar::NativeTexts(std::move(table));
}

const zenvar::NativeTexts& english() {
  static const zenvar::NativeTexts texts = texts_of(true);
  return texts;
}

// Every text as its own translation: whatever the matching takes apart, it must put back.
const zenvar::NativeTexts& unchanged() {
  static const zenvar::NativeTexts texts = texts_of(false);
  return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const std::size_t split = input.find('\0'); split != std::string_view::npos) {
    const std::string source(input.substr(0, split));
    const std::string_view text = input.substr(split + 1);
    const auto values = zenvar::match_template(zenvar::compile_template(source), text);
    if (values) {
      // What a template took, put back into it, is the text it took it from.
      std::vector<std::pair<std::string, std::string>> filled;
      for (const auto& [name, value] : *values) {
        if (value.empty()) __builtin_trap();
        filled.emplace_back(name, std::string(value));
      }
      std::set<std::string_view> names;
      bool repeated = false;
      for (const auto& [name, value] : filled) repeated = !names.insert(name).second || repeated;
      if (!repeated && zenvar::fill_placeholders(source, filled) != text) __builtin_trap();
    }
    return 0;
  }
  static_cast<void>(english().translate(input));
  static_cast<void>(english().translate(zenvar::Error(std::string(input), zenvar::Error(std::string(input)))));
  static_cast<void>(english().knows(input));
  // Turkish, the source, shows every text as it came, and so does a language whose every text
  // reads as its source.
  if (zenvar::NativeTexts().translate(input) != input) __builtin_trap();
  if (unchanged().translate(input) != input) __builtin_trap();
  return 0;
}
