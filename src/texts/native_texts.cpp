#include "texts/native_texts.h"

#include <algorithm>
#include <array>

namespace zenvar {
namespace {

bool ends_a_sentence(std::string_view text) {
  return std::ranges::any_of(std::array<std::string_view, 4>{".", "!", "?", "…"},
                             [&](std::string_view mark) { return text.ends_with(mark); });
}

}  // namespace

NativeTexts::NativeTexts(NativeTextTable table)
    : deepest_value_(table.deepest_value), most_causes_(table.most_causes) {
  for (auto& [source, translation] : table.catalog) {
    longest_source_ = std::max(longest_source_, source.size());
    catalog_.emplace(source, std::move(translation));
  }
  templates_.reserve(table.templates.size());
  for (std::string& source : table.templates) templates_.push_back(compile_template(std::move(source)));
  for (const std::string& text : table.native) {
    longest_native_ = std::max(longest_native_, text.size());
    if (compile_template(text).names.empty()) fixed_.insert(text);
    native_.insert(text);
  }
}

std::string NativeTexts::translate(std::string_view text) const {
  if (!translating()) return std::string(text);
  return shown_text(text, 0, false);
}

std::string NativeTexts::translate(const Error& error) const {
  std::string out = translate(error.message());
  for (const Error* cause = error.cause(); cause != nullptr; cause = cause->cause()) {
    out = joined_with_cause(std::move(out), translate(cause->message()));
  }
  return out;
}

bool NativeTexts::knows(std::string_view text) const {
  if (translation(text) != nullptr) return true;
  return std::ranges::any_of(templates_,
                             [&](const NativeTemplate& compiled) { return template_values(compiled, text).has_value(); });
}

const std::string* NativeTexts::translation(std::string_view source) const {
  if (source.size() > longest_source_) return nullptr;
  const auto found = catalog_.find(source);
  return found == catalog_.end() ? nullptr : &found->second;
}

bool NativeTexts::is_native_text(std::string_view text) const {
  return text.size() <= longest_native_ && native_.contains(text);
}

bool NativeTexts::is_fixed_text(std::string_view text) const {
  return text.size() <= longest_native_ && fixed_.contains(text);
}

// A text of the native side in the language: as a whole when it is a source text or a template
// takes it; otherwise as an error written with its causes, the message and each cause in turn,
// until a part is known as a whole or none follows; a part the catalogs do not know stays as it
// came. Set inside another's sentence, each part may lack its closing full stop.
std::string NativeTexts::shown_text(std::string_view text, int depth, bool in_sentence) const {
  std::string shown;
  std::string_view rest = text;
  for (int causes = 0;; ++causes) {
    std::optional<std::string> whole = in_sentence ? sentence_text(rest, depth) : whole_text(rest, depth);
    if (whole) return shown + *whole;
    const std::size_t at = causes < most_causes_ ? message_end(rest) : std::string_view::npos;
    if (at == std::string_view::npos) return shown + std::string(rest);
    // The native side joins a message to its cause without the message's full stop
    // (joined_with_cause): it is read as a sentence set into another, its translation without its
    // closing mark too.
    const std::string_view message = rest.substr(0, at);
    const std::optional<std::string> known = sentence_text(message, depth);
    shown += known ? *known : std::string(message);
    shown += ": ";
    rest = rest.substr(at + 2);
  }
}

// A text as a whole in the language: a source text, or a text a template takes, translated with
// its values, its {error} shown in the language too. None for any other text.
std::optional<std::string> NativeTexts::whole_text(std::string_view text, int depth) const {
  if (const std::string* translated = translation(text)) return *translated;
  const std::optional<Match> match = match_native_text(text);
  if (!match) return std::nullopt;
  if (match->chosen == nullptr) return std::string(text);
  const NativeTemplate& chosen = *match->chosen;
  if (takes_a_message(chosen, match->values, text)) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> values;
  for (std::size_t index = 0; index < chosen.names.size(); ++index) {
    values.emplace_back(chosen.names[index], match->values[index]);
  }
  // The {error} is a native text of its own (a cause or a reason set into this one's sentence),
  // shown in the language too. A name given twice is filled in with its last value, so that is
  // the one shown.
  const auto error = std::ranges::find(values.rbegin(), values.rend(), "error", &std::pair<std::string, std::string>::first);
  if (error != values.rend() && depth < deepest_value_) {
    std::string shown = shown_text(error->second, depth + 1, true);
    values.emplace_back("error", std::move(shown));
  }
  const std::string* translated = translation(chosen.source);
  return fill_placeholders(translated != nullptr ? *translated : chosen.source, values);
}

// A template that begins with a value takes any text that ends as it does, a message with its
// causes too ("Yanıt okunamadı (…): Fabric yanıtı çok büyük." by "{name} çok büyük."). Where a
// native message ends inside that first value, the text is that message and its causes instead.
// A name given twice is read by its last value, as it is filled in.
bool NativeTexts::takes_a_message(const NativeTemplate& chosen, const std::vector<std::string_view>& values,
                                  std::string_view text) const {
  if (chosen.names.empty() || !chosen.fixed.front().empty() || chosen.names.front() == "error") return false;
  const auto last = std::ranges::find(chosen.names.rbegin(), chosen.names.rend(), chosen.names.front());
  const std::string_view value = values[static_cast<std::size_t>(chosen.names.rend() - last) - 1];
  if (value.find(": ") == std::string_view::npos) return false;
  const std::size_t at = message_end(text);
  return at != std::string_view::npos && at < value.size();
}

// A text set inside a sentence of another, which may have dropped its closing full stop: a text
// that is a sentence only with it is translated as that sentence, without the translation's own
// closing mark.
std::optional<std::string> NativeTexts::sentence_text(std::string_view text, int depth) const {
  std::optional<std::string> whole = whole_text(text, depth);
  if (whole || ends_a_sentence(text)) return whole;
  const std::optional<std::string> sentence = whole_text(std::string(text) + ".", depth);
  if (!sentence) return std::nullopt;
  return without_full_stop(*sentence);
}

// Where the first part of an error written with its causes ("message: cause: cause") ends: at the
// first ": " before which stands a native message: a native text, with its full stop or without it
// as a message joined to its cause drops it, or a text a template takes. npos when there is none.
std::size_t NativeTexts::message_end(std::string_view text) const {
  std::optional<TemplateBeginnings> beginnings;
  for (std::size_t at = text.find(": "); at != std::string_view::npos && at > 0; at = text.find(": ", at + 2)) {
    const std::string_view message = text.substr(0, at);
    if (is_native_text(message) || (!ends_a_sentence(message) && is_native_text(std::string(message) + "."))) return at;
    if (!beginnings) beginnings.emplace(templates_, text);
    if (beginnings->taken_up_to(at)) return at;
  }
  return std::string_view::npos;
}

// The template that takes the text, with the values it took; a fixed native text is itself. Of
// the templates that take a text, the one that knows most of it wins: its own fixed text and that
// of the text in its {error}. An outer message is thus never lost to its cause when a value of
// the cause's template could swallow the message's fixed text ("Kütüphaneler: 12 / 340 Ayarlar ›
// Oyun › Java…" is the Java advice around a progress text, not a progress text with a strange
// total). Between equals the earlier in the order of trial wins, which puts the longer fixed
// opening first, then more fixed text, then the source text's order.
std::optional<NativeTexts::Match> NativeTexts::match_native_text(std::string_view text) const {
  if (is_fixed_text(text)) return Match{};
  std::optional<Match> best;
  std::size_t best_known = 0;
  for (const NativeTemplate& compiled : templates_) {
    std::optional<std::vector<std::string_view>> found = template_values(compiled, text);
    if (!found) continue;
    const auto error = std::ranges::find(compiled.names, "error");
    const std::size_t known =
        compiled.fixed_length +
        (error == compiled.names.end() ? 0 : known_length((*found)[error - compiled.names.begin()]));
    if (best && known <= best_known) continue;
    best = Match{&compiled, std::move(*found)};
    best_known = known;
  }
  return best;
}

// How much of a text, set into an {error}, is known fixed text when taken whole: all of a fixed
// native text, else the most fixed text of a template that takes it; a text without a closing
// mark is also tried with a full stop, as a sentence of another drops its own.
std::size_t NativeTexts::known_length(std::string_view text) const {
  std::string with_full_stop;
  std::vector<std::string_view> sentences{text};
  if (!ends_a_sentence(text)) {
    with_full_stop = std::string(text) + ".";
    sentences.emplace_back(with_full_stop);
  }
  std::size_t known = 0;
  for (const std::string_view sentence : sentences) {
    if (is_fixed_text(sentence)) known = std::max(known, utf16_length(sentence));
    for (const NativeTemplate& compiled : templates_) {
      if (compiled.fixed_length > known && template_values(compiled, sentence)) known = compiled.fixed_length;
    }
  }
  return known;
}

}  // namespace zenvar
