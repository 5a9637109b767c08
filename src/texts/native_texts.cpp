#include "texts/native_texts.h"

#include <algorithm>
#include <array>

namespace zenvar {
namespace {

// Deeper than any text the native side writes: a text nested further (which only a text made to
// be so could be) is left as it is rather than followed to the end of the stack.
constexpr int kMaxDepth = 16;

bool is_word_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The placeholder "{name}" that starts at `at`: its length, or 0 when none starts there.
std::size_t placeholder_length(std::string_view text, std::size_t at) {
  if (text[at] != '{') return 0;
  std::size_t end = at + 1;
  while (end < text.size() && is_word_character(text[end])) ++end;
  if (end == at + 1 || end >= text.size() || text[end] != '}') return 0;
  return end - at + 1;
}

constexpr char32_t kNotDecoded = 0xFFFD;

// The code point whose UTF-8 bytes are the whole of `bytes`, or kNotDecoded.
char32_t decode(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes.front());
  if (lead < 0x80) return bytes.size() == 1 ? lead : kNotDecoded;
  std::size_t length = 0;
  char32_t code = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else {
    return kNotDecoded;
  }
  if (bytes.size() != length) return kNotDecoded;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return kNotDecoded;
    code = (code << 6) | (next & 0x3F);
  }
  return code;
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

char32_t first_code_point(std::string_view text) {
  std::size_t end = 1;
  while (end < text.size() && end < 4 && is_continuation(text[end])) ++end;
  return decode(text.substr(0, end));
}

char32_t last_code_point(std::string_view text) {
  std::size_t start = text.size() - 1;
  while (start > 0 && text.size() - start < 4 && is_continuation(text[start])) --start;
  return decode(text.substr(start));
}

// White space as the interface's patterns know it (JavaScript's \s).
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// A placeholder's value: one character or more, neither starting nor ending with white space
// (the native side writes its values without blanks around them).
bool is_value(std::string_view value) {
  return !value.empty() && !is_white_space(first_code_point(value)) && !is_white_space(last_code_point(value));
}

using Values = std::vector<std::pair<std::string, std::string_view>>;

bool match_from(const NativeTexts::Template& compiled, std::size_t index, std::string_view text, std::size_t at,
                Values& values) {
  const auto& parts = compiled.parts;
  if (index == parts.size()) return at == text.size();
  const NativeTexts::Part& part = parts[index];
  if (!part.placeholder) {
    if (!text.substr(at).starts_with(part.text)) return false;
    return match_from(compiled, index + 1, text, at + part.text.size(), values);
  }
  const auto ends_here = [&](std::size_t end) {
    const std::string_view value = text.substr(at, end - at);
    if (!is_value(value)) return false;
    values.emplace_back(part.text, value);
    if (match_from(compiled, index + 1, text, end, values)) return true;
    values.pop_back();
    return false;
  };
  // The last part takes the rest; before fixed text, each place that text stands, the nearest
  // first; before another placeholder, every length from the shortest.
  if (index + 1 == parts.size()) return at < text.size() && ends_here(text.size());
  const NativeTexts::Part& next = parts[index + 1];
  if (!next.placeholder) {
    for (std::size_t end = text.find(next.text, at + 1); end != std::string_view::npos;
         end = text.find(next.text, end + 1)) {
      if (ends_here(end)) return true;
    }
    return false;
  }
  for (std::size_t end = at + 1; end < text.size(); ++end) {
    if (!is_continuation(text[end]) && ends_here(end)) return true;
  }
  return false;
}

bool ends_a_sentence(std::string_view text) {
  for (const std::string_view mark : {".", "!", "?", "…"}) {
    if (text.ends_with(mark)) return true;
  }
  return false;
}

// A translated sentence's closing full stop, in any of the catalogs' scripts, taken off.
std::string without_full_stop(std::string text) {
  for (const std::string_view mark : {".", "。", "।"}) {
    if (text.ends_with(mark)) {
      text.resize(text.size() - mark.size());
      break;
    }
  }
  return text;
}

}  // namespace

NativeTexts::Template compile_template(std::string source) {
  NativeTexts::Template compiled;
  std::string fixed;
  for (std::size_t at = 0; at < source.size();) {
    if (const std::size_t length = placeholder_length(source, at); length > 0) {
      if (!fixed.empty()) compiled.parts.push_back({false, std::move(fixed)});
      fixed.clear();
      compiled.parts.push_back({true, source.substr(at + 1, length - 2)});
      at += length;
    } else {
      fixed += source[at++];
    }
  }
  if (!fixed.empty()) compiled.parts.push_back({false, std::move(fixed)});
  if (!compiled.parts.empty() && !compiled.parts.front().placeholder) compiled.opening = compiled.parts.front().text;
  if (!compiled.parts.empty() && !compiled.parts.back().placeholder) compiled.closing = compiled.parts.back().text;
  compiled.source = std::move(source);
  return compiled;
}

std::optional<std::vector<std::pair<std::string, std::string_view>>> match_template(
    const NativeTexts::Template& compiled, std::string_view text) {
  // Most templates are ruled out by their fixed ends before any search.
  if (!text.starts_with(compiled.opening) || !text.ends_with(compiled.closing)) return std::nullopt;
  Values values;
  if (!match_from(compiled, 0, text, 0, values)) return std::nullopt;
  return values;
}

std::string fill_placeholders(std::string_view text,
                              const std::vector<std::pair<std::string, std::string>>& values) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = placeholder_length(text, at);
    if (length > 0) {
      const std::string_view name = text.substr(at + 1, length - 2);
      // A name given twice takes its last value.
      const auto given = std::ranges::find(values.rbegin(), values.rend(), name,
                                           [](const auto& value) -> std::string_view { return value.first; });
      if (given != values.rend()) {
        out += given->second;
        at += length;
        continue;
      }
    }
    out += text[at++];
  }
  return out;
}

NativeTexts::NativeTexts(NativeTextTable table) : catalog_(std::move(table.catalog)), native_(std::move(table.native)) {
  templates_.reserve(table.templates.size());
  for (std::string& source : table.templates) templates_.push_back(compile_template(std::move(source)));
}

std::string NativeTexts::translation_of(const std::string& source) const {
  const auto found = catalog_.find(source);
  return found == catalog_.end() ? source : found->second;
}

std::string NativeTexts::translate(std::string_view text) const {
  if (!translating()) return std::string(text);
  return translate_at(text, 0);
}

std::string NativeTexts::translate(const Error& error) const {
  std::string out = translate(error.message());
  for (const Error* cause = error.cause(); cause != nullptr; cause = cause->cause()) {
    out += ": ";
    out += translate(cause->message());
  }
  return out;
}

std::string NativeTexts::translate_at(std::string_view text, int depth) const {
  if (text.empty()) return {};
  if (const auto found = catalog_.find(std::string(text)); found != catalog_.end()) return found->second;
  if (depth > kMaxDepth) return std::string(text);
  for (const Template& compiled : templates_) {
    const auto values = match_template(compiled, text);
    if (!values) continue;
    std::vector<std::pair<std::string, std::string>> shown;
    for (const auto& [name, value] : *values) {
      // Names, paths, versions and addresses stay as written; an {error} is a native text too.
      shown.emplace_back(name, name == "error" ? inner_text(value, depth + 1) : std::string(value));
    }
    return fill_placeholders(translation_of(compiled.source), shown);
  }
  for (std::size_t at = text.find(": "); at != std::string_view::npos && at > 0; at = text.find(": ", at + 2)) {
    const std::string_view message = text.substr(0, at);
    if (native_message(message)) {
      return translate_at(message, depth + 1) + ": " + translate_at(text.substr(at + 2), depth + 1);
    }
  }
  return std::string(text);
}

// A native text set inside a sentence of another, which drops its closing full stop: translated
// as the sentence it is, without the translation's own closing mark.
std::string NativeTexts::inner_text(std::string_view text, int depth) const {
  std::string whole = translate_at(text, depth);
  if (whole != text || ends_a_sentence(text)) return whole;
  const std::string sentence = std::string(text) + ".";
  std::string translated = translate_at(sentence, depth);
  if (translated == sentence) return std::string(text);
  return without_full_stop(std::move(translated));
}

bool NativeTexts::native_message(std::string_view text) const {
  if (native_.contains(std::string(text))) return true;
  return std::ranges::any_of(templates_, [&](const Template& compiled) { return match_template(compiled, text).has_value(); });
}

bool NativeTexts::knows(std::string_view text) const {
  if (catalog_.contains(std::string(text))) return true;
  return std::ranges::any_of(templates_, [&](const Template& compiled) { return match_template(compiled, text).has_value(); });
}

}  // namespace zenvar
