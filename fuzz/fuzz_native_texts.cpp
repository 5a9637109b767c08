// The matching of the native side's texts against the catalogs' templates (texts/native_texts.h),
// as the command line does it: any text, a service's answer or a system's error among them, as a
// message or inside another one's cause, nested as deep as it likes. An input holding a zero byte
// is a template of its own before it and a text after it.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "texts/native_texts.h"
#include "texts/text_catalogs.h"

namespace {

// The catalogs, the templates in their order of trial and the rules' limits, as the build embeds
// them for the command line: every template the native side has, tried as it tries them.
zenvar::NativeTextTable english_table() {
  auto table = zenvar::read_native_text_table(zenvar::embedded_native_texts(), "en");
  if (!table) __builtin_trap();
  return std::move(*table);
}

const zenvar::NativeTexts& english() {
  static const zenvar::NativeTexts texts(english_table());
  return texts;
}

// Every text as its own translation: whatever the matching takes apart, it must put back.
const zenvar::NativeTexts& unchanged() {
  static const zenvar::NativeTexts texts = [] {
    zenvar::NativeTextTable table = english_table();
    for (auto& [source, translation] : table.catalog) translation = source;
    return zenvar::NativeTexts(std::move(table));
  }();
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
