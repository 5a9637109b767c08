#include "texts/native_templates.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>

namespace zenvar {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Values with their brackets in pairs are looked for in one pass per placeholder, each keeping a
// table as long as the text. The catalogs' templates have three placeholders at most; a template
// with more than this many (which only a made-up text is) keeps the plain way of splitting, so
// that such a template cannot cost time and memory in the square of a long text.
constexpr std::size_t kMostPlaceholdersInPairs = 16;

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

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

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

// White space as the interface's patterns know it (JavaScript's \s): every such character is one
// UTF-16 code unit, so a blank there is a blank here.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Where the character that starts at `at` ends.
std::size_t character_end(std::string_view text, std::size_t at) {
  std::size_t end = at + 1;
  while (end < text.size() && end - at < 4 && is_continuation(text[end])) ++end;
  return end;
}

// Where the character that ends at `at` starts.
std::size_t character_start(std::string_view text, std::size_t at) {
  std::size_t start = at - 1;
  while (start > 0 && at - start < 4 && is_continuation(text[start])) --start;
  return start;
}

// Whether the character that starts at `at` is white space (none starts past the end).
bool blank_at(std::string_view text, std::size_t at) {
  if (at >= text.size()) return false;
  return is_white_space(decode(text.substr(at, character_end(text, at) - at)));
}

// Whether the character that ends at `at` is white space (none ends at the start).
bool blank_before(std::string_view text, std::size_t at) {
  if (at == 0 || at > text.size()) return false;
  const std::size_t start = character_start(text, at);
  return is_white_space(decode(text.substr(start, at - start)));
}

// The first place at or after `from` where `part` stands, or kNone. An empty part stands at
// every character's start: the interface's strings would also stand it between the two halves of
// a character outside the Basic Multilingual Plane, which no value may be cut at here.
std::size_t find_from(std::string_view text, std::string_view part, std::size_t from) {
  if (!part.empty()) return text.find(part, from);
  from = std::min(from, text.size());
  while (from < text.size() && is_continuation(text[from])) ++from;
  return from;
}

// The fixed texts before the last placeholder, each at the first place that fits, the values
// before them pushed to `values` when it is given; the start of the last value, or kNone when
// they cannot be found. The last value must start before `end`.
std::size_t leading_values(const NativeTemplate& compiled, std::string_view text, std::size_t end,
                           std::vector<std::string_view>* values) {
  const std::vector<std::string>& fixed = compiled.fixed;
  if (!text.starts_with(fixed.front())) return kNone;
  std::size_t start = fixed.front().size();
  for (std::size_t index = 1; index + 1 < fixed.size(); ++index) {
    if (start >= end || blank_at(text, start)) return kNone;
    const std::string_view part = fixed[index];
    std::size_t at = find_from(text, part, start + 1);
    while (at != kNone && at + part.size() < end && (blank_before(text, at) || blank_at(text, at + part.size()))) {
      at = find_from(text, part, at + 1);
    }
    if (at == kNone || at + part.size() >= end) return kNone;
    if (values != nullptr) values->push_back(text.substr(start, at - start));
    start = at + part.size();
  }
  return start < end && !blank_at(text, start) ? start : kNone;
}

// An {address} or a {path} never holds ": ", the mark between a message and its causes: a
// message that ends in "({address})" is told from its causes even when the last of them ends in
// ")" as well.
bool holds_no_cause(std::string_view name) { return name == "address" || name == "path"; }

bool holds_brackets_in_pairs(std::string_view value) {
  long open = 0;
  for (const char c : value) {
    open += c == '(' ? 1 : c == ')' ? -1 : 0;
    if (open < 0) return false;
  }
  return open == 0;
}

// The values with brackets in pairs, each as short as it can be, or none when there is no such
// way. Worked out from the last value back: for each place where a value could start, whether
// the rest of the text fits from there and where the value then ends first.
std::optional<std::vector<std::string_view>> values_in_pairs(const NativeTemplate& compiled, std::string_view text,
                                                             std::size_t end) {
  const std::vector<std::string>& fixed = compiled.fixed;
  const std::size_t count = compiled.names.size();
  if (count > kMostPlaceholdersInPairs) return std::nullopt;
  const std::size_t first = fixed.front().size();
  const std::size_t size = text.size();
  // How many round brackets are open before each position of the text (closing ones count down).
  std::vector<long> depths(size + 1, 0);
  long shallowest = 0;
  long deepest = 0;
  for (std::size_t at = 0; at < size; ++at) {
    depths[at + 1] = depths[at] + (text[at] == '(' ? 1 : text[at] == ')' ? -1 : 0);
    shallowest = std::min(shallowest, depths[at + 1]);
    deepest = std::max(deepest, depths[at + 1]);
  }
  // A value runs from `start` to `stop` with its brackets in pairs when as many are open at both
  // ends and never fewer in between.
  std::vector<std::uint8_t> fits(end + 1, 0);
  long lowest = depths[end];
  for (std::size_t start = end; start > first;) {
    --start;
    fits[start] = depths[start] == depths[end] && lowest >= depths[start] && !blank_at(text, start);
    lowest = std::min(lowest, depths[start]);
  }
  if (blank_before(text, end)) std::ranges::fill(fits, 0);
  std::vector<std::vector<std::size_t>> stops(count);
  // The nearest possible end of a value at each bracket depth, among those not cut off by a place
  // with fewer brackets open in between; `levels` lists the depths that have one, lowest first.
  const long offset = -shallowest;
  std::vector<std::size_t> nearest(deepest - shallowest + 1, kNone);
  std::vector<long> levels;
  const auto cut_above = [&](long depth) {
    while (!levels.empty() && levels.back() > depth) {
      nearest[levels.back() + offset] = kNone;
      levels.pop_back();
    }
  };
  for (std::size_t index = count - 1; index >= 1; --index) {
    const std::string_view part = fixed[index];
    std::vector<std::uint8_t> ends(end + 1, 0);
    for (std::size_t at = find_from(text, part, first + 1); at != kNone && at + part.size() < end;
         at = find_from(text, part, at + 1)) {
      if (fits[at + part.size()] && !blank_before(text, at)) ends[at] = 1;
    }
    std::vector<std::uint8_t> starts(end + 1, 0);
    std::vector<std::size_t> stop(end + 1, kNone);
    for (std::size_t at = end; at > first;) {
      --at;
      const std::size_t found = nearest[depths[at] + offset];
      if (found != kNone && found > at && !blank_at(text, at)) {
        starts[at] = 1;
        stop[at] = found;
      }
      cut_above(depths[at]);
      if (ends[at]) {
        if (levels.empty() || levels.back() != depths[at]) levels.push_back(depths[at]);
        nearest[depths[at] + offset] = at;
      }
    }
    cut_above(LONG_MIN);
    stops[index] = std::move(stop);
    fits = std::move(starts);
  }
  if (!fits[first]) return std::nullopt;
  std::vector<std::string_view> values;
  std::size_t start = first;
  for (std::size_t index = 1; index < count; ++index) {
    const std::size_t stop = stops[index][start];
    values.push_back(text.substr(start, stop - start));
    start = stop + fixed[index].size();
  }
  values.push_back(text.substr(start, end - start));
  return values;
}

}  // namespace

NativeTemplate compile_template(std::string source) {
  NativeTemplate compiled;
  std::string fixed;
  for (std::size_t at = 0; at < source.size();) {
    if (const std::size_t length = placeholder_length(source, at); length > 0) {
      compiled.fixed.push_back(std::move(fixed));
      fixed.clear();
      compiled.names.push_back(source.substr(at + 1, length - 2));
      at += length;
    } else {
      fixed += source[at++];
    }
  }
  compiled.fixed.push_back(std::move(fixed));
  for (const std::string& part : compiled.fixed) compiled.fixed_length += utf16_length(part);
  compiled.source = std::move(source);
  return compiled;
}

std::optional<std::vector<std::string_view>> template_values(const NativeTemplate& compiled, std::string_view text) {
  if (compiled.names.empty()) {
    if (text != compiled.source) return std::nullopt;
    return std::vector<std::string_view>{};
  }
  const std::string_view last = compiled.fixed.back();
  if (!text.ends_with(last)) return std::nullopt;
  const std::size_t end = text.size() - last.size();
  std::vector<std::string_view> values;
  const std::size_t start = leading_values(compiled, text, end, &values);
  if (start == kNone || blank_before(text, end)) return std::nullopt;
  values.push_back(text.substr(start, end - start));
  if (values.size() > 1 && !std::ranges::all_of(values, holds_brackets_in_pairs)) {
    if (auto paired = values_in_pairs(compiled, text, end)) values = std::move(*paired);
  }
  for (std::size_t index = 0; index < values.size(); ++index) {
    if (holds_no_cause(compiled.names[index]) && values[index].find(": ") != std::string_view::npos) return std::nullopt;
  }
  return values;
}

std::optional<std::vector<std::pair<std::string, std::string_view>>> match_template(const NativeTemplate& compiled,
                                                                                   std::string_view text) {
  const auto values = template_values(compiled, text);
  if (!values) return std::nullopt;
  std::vector<std::pair<std::string, std::string_view>> named;
  for (std::size_t index = 0; index < values->size(); ++index) named.emplace_back(compiled.names[index], (*values)[index]);
  return named;
}

TemplateBeginnings::TemplateBeginnings(const std::vector<NativeTemplate>& templates, std::string_view text)
    : text_(text) {
  for (const NativeTemplate& compiled : templates) {
    if (compiled.names.empty()) continue;
    const std::size_t start = leading_values(compiled, text, text.size(), nullptr);
    if (start != kNone) found_.push_back({start, compiled.fixed.back()});
  }
}

bool TemplateBeginnings::taken_up_to(std::size_t end) const {
  const auto ends_with = [&](std::size_t start, std::string_view last) {
    if (end < last.size()) return false;
    const std::size_t value_end = end - last.size();
    return start < value_end && text_.substr(value_end).starts_with(last) && !blank_before(text_, value_end);
  };
  // A sentence before its cause has dropped its full stop.
  return std::ranges::any_of(found_, [&](const Found& found) {
    return ends_with(found.start, found.last) ||
           (found.last.ends_with('.') && ends_with(found.start, found.last.substr(0, found.last.size() - 1)));
  });
}

std::string fill_placeholders(std::string_view text, const std::vector<std::pair<std::string, std::string>>& values) {
  // A name given twice takes its last value.
  std::unordered_map<std::string_view, std::string_view> by_name;
  for (const auto& [name, value] : values) by_name.insert_or_assign(name, value);
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = placeholder_length(text, at);
    if (length > 0) {
      if (const auto given = by_name.find(text.substr(at + 1, length - 2)); given != by_name.end()) {
        out += given->second;
        at += length;
        continue;
      }
    }
    out += text[at++];
  }
  return out;
}

std::size_t utf16_length(std::string_view text) {
  std::size_t length = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (!is_continuation(c)) ++length;
    if (byte >= 0xF0) ++length;  // a character outside the Basic Multilingual Plane: two units
  }
  return length;
}

std::string with_marked_blank_ends(std::string_view text, std::string_view mark) {
  std::string front;
  std::size_t start = 0;
  for (; blank_at(text, start); start = character_end(text, start)) front += mark;
  std::string back;
  std::size_t end = text.size();
  for (; end > start && blank_before(text, end); end = character_start(text, end)) back += mark;
  return front + std::string(text.substr(start, end - start)) + back;
}

}  // namespace zenvar
