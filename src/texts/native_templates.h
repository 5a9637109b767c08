#pragma once

// One native template (a source text with {placeholders}) against one text, by the interface's
// own rules (ui/src/texts/native_templates.ts): which values a template takes from a whole text,
// and whether it takes a text's beginning. Which of several templates wins, and the translating,
// are native_texts.h's.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zenvar {

struct NativeTemplate {
  std::string source;
  // The fixed texts around the placeholders: one more than there are placeholders, the first
  // before the first placeholder and the last after the last one (either may be empty).
  std::vector<std::string> fixed;
  std::vector<std::string> names;
  // All its fixed text in UTF-16 code units, as the interface counts it: where two templates take
  // the same text, lengths decide, and they must decide as they do there.
  std::size_t fixed_length = 0;
};

// A template's parts: "{name}" (a name of letters, digits and "_") is a placeholder, everything
// else fixed text.
NativeTemplate compile_template(std::string source);

// The values with which the whole text fills the template, in the order of its placeholders, or
// none. A template without placeholders takes only its own text.
// - The text starts with the first fixed text and ends with the last one; each value is one
//   character or more, neither starting nor ending with white space (JavaScript's \s).
// - Each fixed text between two values stands at its first place after the value before it has
//   begun with a character that is not blank on either side of it; the last value is the rest.
// - When that leaves a value with its round brackets out of pairs and there are two values or
//   more, the first way in which every value holds its brackets in pairs ("(" before its ")",
//   none left open) is taken instead, reading the values' lengths from the first; when there is
//   none, the way above stands. A cause in brackets thus keeps its own brackets.
// Both take time that grows with the text's length (times the number of placeholders), never by
// trying the ways of splitting the text one after another.
std::optional<std::vector<std::string_view>> template_values(const NativeTemplate& compiled, std::string_view text);

// The same values, each with its placeholder's name.
std::optional<std::vector<std::pair<std::string, std::string_view>>> match_template(const NativeTemplate& compiled,
                                                                                   std::string_view text);

// For one text, whether some template takes the text's beginning up to a given end, a template
// that ends with a full stop also without it (a sentence drops it before its cause). Each template
// is looked for once in the text, so asking at every end of a long text costs no more than one
// search per template.
class TemplateBeginnings {
 public:
  TemplateBeginnings(const std::vector<NativeTemplate>& templates, std::string_view text);
  bool taken_up_to(std::size_t end) const;

 private:
  struct Found {
    std::size_t start;       // where its last value starts
    std::string_view last;   // its last fixed text
  };
  std::string_view text_;
  std::vector<Found> found_;
};

// Each {name} of the text whose name the values hold, filled in; other braces stay as written.
std::string fill_placeholders(std::string_view text, const std::vector<std::pair<std::string, std::string>>& values);

// The text's length in UTF-16 code units, as the interface's strings count it.
std::size_t utf16_length(std::string_view text);

// The text with each white-space character at its start and at its end (which no template value
// may have, so a text holding such a value is never translated) written as `mark`; a text of
// white space alone is all marks.
std::string with_marked_blank_ends(std::string_view text, std::string_view mark);

}  // namespace zenvar
