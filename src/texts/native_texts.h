#pragma once

// The native side's Turkish texts in another language, by the interface's own catalogs and by
// the same rules as its translateNative (ui/src/texts/native_texts.ts), so that the command line
// and the window say the same thing: a source text is translated as it is; otherwise the first
// template (a source text with {placeholders}) that takes the whole text is translated with the
// parts it took filled in, an {error} part being a native text of its own, translated in turn;
// otherwise a text written with its causes ("message: cause") is translated part by part from
// the first part that is a native text. Anything else stays as it came: Turkish is the source
// and the fallback.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/error.h"

namespace zenvar {

// One language's translations and the rules' lists, as the interface's build writes them.
struct NativeTextTable {
  std::unordered_map<std::string, std::string> catalog;  // Turkish source text -> translation
  std::vector<std::string> templates;                    // in their order of trial
  std::unordered_set<std::string> native;                // the native side's own texts
};

class NativeTexts {
 public:
  // Turkish: every text as it is.
  NativeTexts() = default;
  explicit NativeTexts(NativeTextTable table);

  bool translating() const { return !templates_.empty() || !catalog_.empty(); }

  std::string translate(std::string_view text) const;
  // The message and each cause translated on its own, joined with ": " as Error::text() joins
  // them: a level the catalogs do not know (a system's or a library's own words) stays as it
  // came, and the levels around it are still translated.
  std::string translate(const Error& error) const;

  // Whether the text is one of the native side's Turkish texts as it stands: a source text, or a
  // text that a template takes whole.
  bool knows(std::string_view text) const;

  struct Part {
    bool placeholder = false;
    std::string text;  // the fixed text, or the placeholder's name
  };
  struct Template {
    std::string source;
    std::vector<Part> parts;
    std::string opening;  // the fixed text before the first placeholder
    std::string closing;  // the fixed text after the last placeholder
  };

 private:
  std::string translate_at(std::string_view text, int depth) const;
  std::string inner_text(std::string_view text, int depth) const;
  bool native_message(std::string_view text) const;
  std::string translation_of(const std::string& source) const;

  std::unordered_map<std::string, std::string> catalog_;
  std::vector<Template> templates_;
  std::unordered_set<std::string> native_;
};

// A template's parts: "{name}" (a name of letters, digits and "_") is a placeholder, everything
// else fixed text.
NativeTexts::Template compile_template(std::string source);

// The values a template takes from the whole text, in the order of its placeholders, or none.
// Each placeholder takes one character or more, neither starting nor ending with white space,
// as few as the rest of the template allows (the first placeholder the fewest first).
std::optional<std::vector<std::pair<std::string, std::string_view>>> match_template(
    const NativeTexts::Template& compiled, std::string_view text);

// Each {name} of the text whose name the values hold, filled in; other braces stay as written.
std::string fill_placeholders(std::string_view text,
                              const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace zenvar
