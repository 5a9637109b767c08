#pragma once

// The native side's Turkish texts in another language, by the interface's own catalogs and by the
// same rules as its translateNative (ui/src/texts/native_texts.ts), so that the command line and
// the window say the same thing:
// - A source text is translated as it is.
// - Otherwise, of the templates (source texts with {placeholders}) that take the whole text, the
//   one that knows most of it: its own fixed text, and the fixed text of what its {error} holds.
//   It is translated with the values it took: names, paths, numbers and addresses as written, an
//   {error} (a cause, a reason) as a native text of its own, in turn, which may lack the full stop
//   its sentence would end with.
// - Otherwise a text written with its causes ("message: cause: cause") is translated part by
//   part, from the first ": " that a native text stands before, until a part is known whole.
// Anything else stays as it came: Turkish is the source and the fallback.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/error.h"
#include "texts/native_templates.h"

namespace zenvar {

// One language's translations and the rules' lists and limits, as the interface's build writes
// them.
struct NativeTextTable {
  std::unordered_map<std::string, std::string> catalog;  // Turkish source text -> translation
  std::vector<std::string> templates;                    // with placeholders, in their order of trial
  std::unordered_set<std::string> native;                // the native side's own texts
  // How many templates deep an {error} is followed into (a template in the {error} of a template
  // counts one more), and how many causes of one text are translated: past these a text is left
  // as it came, so that a long text can never make the command line wait.
  int deepest_value = 0;
  int most_causes = 0;
};

class NativeTexts {
 public:
  // Turkish: every text as it is.
  NativeTexts() = default;
  explicit NativeTexts(NativeTextTable table);

  bool translating() const { return !templates_.empty() || !catalog_.empty(); }

  std::string translate(std::string_view text) const;
  // The message and each cause translated on its own, joined as Error::text() joins them
  // (joined_with_cause): a level the catalogs do not know (a system's or a library's own words)
  // stays as it came, and the levels around it are still translated.
  std::string translate(const Error& error) const;

  // Whether the text is one of the native side's Turkish texts as it stands: a source text, or a
  // text that a template takes whole.
  bool knows(std::string_view text) const;

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;
  struct Match {
    const NativeTemplate* chosen = nullptr;  // none for a fixed native text
    std::vector<std::string_view> values;
  };

  std::string shown_text(std::string_view text, int depth, bool in_sentence) const;
  std::optional<std::string> whole_text(std::string_view text, int depth) const;
  std::optional<std::string> sentence_text(std::string_view text, int depth) const;
  std::size_t message_end(std::string_view text) const;
  bool takes_a_message(const NativeTemplate& chosen, const std::vector<std::string_view>& values,
                       std::string_view text) const;
  std::optional<Match> match_native_text(std::string_view text) const;
  std::size_t known_length(std::string_view text) const;
  const std::string* translation(std::string_view source) const;
  bool is_native_text(std::string_view text) const;
  bool is_fixed_text(std::string_view text) const;

  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> catalog_;
  std::vector<NativeTemplate> templates_;
  TextSet native_;
  TextSet fixed_;  // the native texts without placeholders
  // The longest text of each, in bytes: a longer text is none of them, without hashing it.
  std::size_t longest_source_ = 0;
  std::size_t longest_native_ = 0;
  int deepest_value_ = 0;
  int most_causes_ = 0;
};

}  // namespace zenvar
