// Texts that no native side writes, made to find the slow ways of matching: very long, nested
// thousands deep, brackets never closed, the templates' fixed texts repeated everywhere. Each must
// be answered, and, in a language whose every translation is its source text, answered unchanged:
// every way through the matching puts back exactly what it took apart. The interface's matcher
// meets the same texts (ui/src/texts/native_long_texts.test.ts).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "texts/native_templates.h"
#include "texts/native_texts.h"
#include "texts/text_catalogs.h"

namespace zenvar {
namespace {

using namespace std::chrono_literals;

// A small generator of our own, so that a failing text can be made again from its seed.
class RandomNumbers {
 public:
  explicit RandomNumbers(std::uint32_t seed) : state_(seed) {}
  double next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ / 4294967296.0;
  }
  std::size_t below(std::size_t count) { return static_cast<std::size_t>(next() * static_cast<double>(count)); }

 private:
  std::uint32_t state_;
};

NativeTextTable english_table() {
  auto table = read_native_text_table(embedded_native_texts(), "en");
  if (!table) ADD_FAILURE() << "no English catalog";
  return table ? std::move(*table) : NativeTextTable{};
}

// A language in which every source text reads as itself: whatever the matching takes apart, it
// must put back together, so every text comes out as it went in.
const NativeTexts& unchanged() {
  static const NativeTexts texts = [] {
    NativeTextTable table = english_table();
    for (auto& [source, translation] : table.catalog) translation = source;
    return NativeTexts(std::move(table));
  }();
  return texts;
}

const NativeTexts& english() {
  static const NativeTexts texts(english_table());
  return texts;
}

// The native texts' fixed pieces and a few characters that matter to the matching.
std::vector<std::string> pieces() {
  std::set<std::string> found;
  for (const std::string& text : english_table().native) {
    for (const std::string& part : compile_template(text).fixed) {
      if (!part.empty()) found.insert(part);
    }
  }
  std::vector<std::string> all(found.begin(), found.end());
  for (const char* extra : {"(", ")", ": ", " ", "\n", ".", "x", "404", "https://example.org/a"}) all.emplace_back(extra);
  return all;
}

std::string random_text(RandomNumbers& next, const std::vector<std::string>& from, std::size_t length) {
  std::string text;
  while (utf16_length(text) < length) text += from[next.below(from.size())];
  return text;
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

constexpr auto kHangGuard = 2min;

// Runs the work on a thread of its own and waits for it: a matcher that never ends, or whose time
// grows with a power of the text's length, fails here with the text named instead of holding the
// whole run. The wait is a guard, not a bound on speed: work in step with the text ends in a small
// part of it even under the sanitizers on a busy machine.
template <class Work>
auto finish_or_stop(const std::string& name, Work work) {
  auto running = std::async(std::launch::async, std::move(work));
  if (running.wait_for(kHangGuard) == std::future_status::ready) return running.get();
  // The thread cannot be stopped, and the future would wait for it on its way out.
  std::cerr << "The matcher never finished: " << name << std::endl;
  std::abort();
}

constexpr std::size_t kLong = 60'000;

TEST(NativeLongTexts, AreAnsweredAndPutBackTogether) {
  RandomNumbers next(41);
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"one cause inside another, thousands deep", repeated("Oturum kaldırılamadı: ", kLong / 22) + "x"},
      {"a chain of thousands of causes", repeated("Kaynak indirilemedi: ", kLong / 21) + "x"},
      {"a cause in brackets, nested thousands deep",
       repeated("Profil oluşturulamadı (", 2000) + "x" + repeated("); yeni klasör temizlenemedi: /p", 2000)},
      {"brackets opened and never closed",
       "Profil oluşturulamadı (" + repeated("(", kLong) + "); yeni klasör temizlenemedi: /p"},
      {"a template's middle text everywhere",
       "Aynı mod iki kez kurulamaz: " + repeated(" ile ", kLong / 5) + " aynı mod kimliğini (a) taşıyor."},
      // Backtracking through three values would try every pair of places, and then some.
      {"every fixed text of a template, again and again",
       "Aynı mod iki kez kurulamaz: " + repeated("a ile b aynı mod kimliğini (c) taşıyor. ", 3000) + "x"},
      {"values that only ever end in a blank", "Sodium kütüphaneleri: " + repeated("1 / ", kLong / 4)},
      {"a message before thousands of causes, each long", repeated("Masaüstü ekranına bağlanılamadı: ", kLong / 32) + "x"},
      {"fixed texts at random", random_text(next, pieces(), kLong)},
  };
  for (const auto& [name, text] : texts) {
    const auto [as_it_came, shown, error_shown] = finish_or_stop(name, [&] {
      return std::tuple(unchanged().translate(text) == text, english().translate(text),
                        english().translate(Error(text, Error(text))));
    });
    EXPECT_TRUE(as_it_came) << name;
    EXPECT_FALSE(shown.empty()) << name;
    EXPECT_FALSE(error_shown.empty()) << name;
  }
}

TEST(NativeLongTexts, AreAnsweredUnchangedWhateverThePiecesTheyAreMadeOf) {
  RandomNumbers next(7);
  const std::vector<std::string> from = pieces();
  for (int round = 0; round < 2000; ++round) {
    const std::string text = random_text(next, from, next.below(400));
    ASSERT_EQ(unchanged().translate(text), text) << "round " << round;
  }
}

bool holds_brackets_in_pairs(std::string_view value) {
  int open = 0;
  for (const char c : value) {
    if ((open += c == '(' ? 1 : c == ')' ? -1 : 0) < 0) return false;
  }
  return open == 0;
}

bool is_value(std::string_view value) {
  const auto blank = [](char c) { return std::string_view(" \t\n\v\f\r").find(c) != std::string_view::npos; };
  return !value.empty() && !blank(value.front()) && !blank(value.back());
}

// Every way the text fills the template, the earlier values shorter first.
std::vector<std::vector<std::string_view>> every_split(const NativeTemplate& compiled, std::string_view text) {
  std::vector<std::vector<std::string_view>> found;
  std::vector<std::string_view> values;
  const auto walk = [&](const auto& self, std::size_t index, std::size_t at) -> void {
    if (index == compiled.names.size()) {
      if (at == text.size()) found.push_back(values);
      return;
    }
    const std::string_view after = compiled.fixed[index + 1];
    for (std::size_t end = at + 1; end <= text.size(); ++end) {
      const std::string_view value = text.substr(at, end - at);
      if (is_value(value) && text.substr(end).starts_with(after)) {
        values.push_back(value);
        self(self, index + 1, end + after.size());
        values.pop_back();
      }
    }
  };
  if (text.starts_with(compiled.fixed.front())) walk(walk, 0, compiled.fixed.front().size());
  return found;
}

// On short texts every way of splitting can be tried: the first way in which the values keep their
// brackets in pairs, else the first way at all, reading the value lengths in order.
TEST(NativeLongTexts, FillATemplateAsTryingEveryWayInTurnWould) {
  RandomNumbers next(11);
  const std::vector<std::string> alphabet = {"a", "(", ")", "x", "a b", "a; b", "a: b", "a ile b", "a) b", "a (b"};
  std::vector<NativeTemplate> shapes;
  for (const char* shape : {"{a}; {b}", "({a}) {b}", "{a} ile {b}: {c}", "P ({a}); Q: {b}", "{a}: ({b}) ile {c}."}) {
    shapes.push_back(compile_template(shape));
  }
  // A value is a few characters, or another shape filled in (a message holding a cause).
  const auto fill = [&](const auto& self, const NativeTemplate& compiled, int depth) -> std::string {
    std::string text = compiled.fixed.front();
    for (std::size_t index = 1; index < compiled.fixed.size(); ++index) {
      if (depth < 2 && next.next() < 0.4) {
        text += self(self, shapes[next.below(shapes.size())], depth + 1);
      } else {
        for (std::size_t count = 1 + next.below(4); count > 0; --count) text += alphabet[next.below(alphabet.size())];
      }
      text += compiled.fixed[index];
    }
    return text;
  };
  int matched = 0;
  int decided_by_brackets = 0;
  for (int round = 0; round < 4000; ++round) {
    const NativeTemplate& compiled = shapes[next.below(shapes.size())];
    const std::string text = fill(fill, compiled, 0);
    const auto all = every_split(compiled, text);
    const auto paired = std::ranges::find_if(all, [](const auto& values) { return std::ranges::all_of(values, holds_brackets_in_pairs); });
    const auto expected = paired != all.end() ? std::optional(*paired)
                          : all.empty()       ? std::nullopt
                                              : std::optional(all.front());
    ASSERT_EQ(template_values(compiled, text), expected) << compiled.source << " / " << text;
    if (expected) ++matched;
    if (expected && *expected != all.front()) ++decided_by_brackets;
  }
  EXPECT_GT(matched, 300);
  EXPECT_GT(decided_by_brackets, 30);
}

TEST(NativeLongTexts, FillATemplateWithValuesThatPutItsTextBackTogether) {
  RandomNumbers next(3);
  const std::vector<std::string> from = pieces();
  std::vector<NativeTemplate> templates;
  for (const std::string& text : english_table().native) {
    NativeTemplate compiled = compile_template(text);
    if (compiled.names.size() > 1) templates.push_back(std::move(compiled));
  }
  std::ranges::sort(templates, {}, &NativeTemplate::source);
  ASSERT_GT(templates.size(), 20u);
  int matched = 0;
  for (int round = 0; round < 3000; ++round) {
    const NativeTemplate& compiled = templates[next.below(templates.size())];
    std::string text = compiled.fixed.front();
    for (std::size_t index = 1; index < compiled.fixed.size(); ++index) {
      text += random_text(next, from, next.below(30)) + compiled.fixed[index];
    }
    const auto values = template_values(compiled, text);
    if (!values) continue;
    ++matched;
    std::string together = compiled.fixed.front();
    for (std::size_t index = 0; index < values->size(); ++index) {
      together += std::string((*values)[index]) + compiled.fixed[index + 1];
      EXPECT_TRUE(is_value((*values)[index])) << text;
    }
    EXPECT_EQ(together, text);
  }
  EXPECT_GT(matched, 300);
}

}  // namespace
}  // namespace zenvar
