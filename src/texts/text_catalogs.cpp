/*
 * Unpacks Brotli-compressed JSON files held in memory into a table of texts, and derives a
 * language code from a locale name. A table needs two files, the shared rules and the one named
 * after the language, and is returned only when both can be read and have the expected shape. The
 * helpers give an empty optional for any failure, so the caller cannot tell the causes apart. The
 * locale functions do not look at the files; the available languages are passed in.
 */
#include "texts/text_catalogs.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

namespace zenvar {
namespace {

constexpr std::string_view kTemplatesFile = "templates.json";
constexpr std::string_view kCatalogSuffix = ".json";

// The recorded size serves twice: as the room Brotli may fill, so a longer text fails, and as the
// exact length expected, so a shorter one is refused too.
std::optional<std::string> decompressed(const EmbeddedText& file) {
  std::string bytes(file.size, '\0');
  std::size_t size = bytes.size();
  const BrotliDecoderResult result = BrotliDecoderDecompress(
      file.compressed.size(), reinterpret_cast<const std::uint8_t*>(file.compressed.data()), &size,
      reinterpret_cast<std::uint8_t*>(bytes.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != file.size) return std::nullopt;
  return bytes;
}

std::optional<nlohmann::json> read_file(std::span<const EmbeddedText> files, std::string_view name) {
  const auto file = std::ranges::find(files, name, &EmbeddedText::name);
  if (file == files.end()) return std::nullopt;
  auto bytes = decompressed(*file);
  if (!bytes) return std::nullopt;
  // With exceptions switched off, malformed JSON comes back as a discarded value, which the next
  // check turns into an empty result.
  nlohmann::json document = nlohmann::json::parse(*bytes, nullptr, false);
  if (document.is_discarded()) return std::nullopt;
  return document;
}

bool all_texts(const nlohmann::json& list) {
  return list.is_array() && std::ranges::all_of(list, [](const nlohmann::json& item) { return item.is_string(); });
}

// A limit of the rules: a whole number from 0 up.
std::optional<int> limit(const nlohmann::json& rules, std::string_view key) {
  const auto found = rules.find(key);
  if (found == rules.end() || !found->is_number_integer()) return std::nullopt;
  // Read in 64 bits so that the range is checked before narrowing: 2147483648 is refused where an
  // int has 32 bits, instead of wrapping to a negative limit.
  const auto value = found->get<std::int64_t>();
  if (value < 0 || value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

std::vector<std::string> catalog_languages(std::span<const EmbeddedText> files) {
  std::vector<std::string> languages;
  for (const EmbeddedText& file : files) {
    // The rules file has the same suffix, so without the first test "templates" would be listed as
    // a language.
    if (file.name != kTemplatesFile && file.name.ends_with(kCatalogSuffix)) {
      languages.emplace_back(file.name.substr(0, file.name.size() - kCatalogSuffix.size()));
    }
  }
  return languages;
}

std::optional<NativeTextTable> read_native_text_table(std::span<const EmbeddedText> files, std::string_view language) {
  const auto rules = read_file(files, kTemplatesFile);
  const auto catalog = read_file(files, std::string(language) + std::string(kCatalogSuffix));
  // Both must be objects before their members are used; iterating an array would yield its indexes
  // as source texts.
  if (!rules || !catalog || !rules->is_object() || !catalog->is_object()) return std::nullopt;
  const auto order = rules->find("order");
  const auto native = rules->find("native");
  const auto deepest_value = limit(*rules, "deepestValue");
  const auto most_causes = limit(*rules, "mostCauses");
  if (order == rules->end() || native == rules->end() || !all_texts(*order) || !all_texts(*native) || !deepest_value ||
      !most_causes) {
    return std::nullopt;
  }
  NativeTextTable table;
  table.deepest_value = *deepest_value;
  table.most_causes = *most_causes;
  for (const auto& [source, translation] : catalog->items()) {
    // One entry that is not text rejects the whole language, so a table is never handed out partly
    // filled.
    if (!translation.is_string()) return std::nullopt;
    table.catalog.emplace(source, translation.get<std::string>());
  }
  for (const nlohmann::json& source : *order) table.templates.push_back(source.get<std::string>());
  for (const nlohmann::json& source : *native) table.native.insert(source.get<std::string>());
  return table;
}

std::string messages_locale() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = std::getenv(variable); value != nullptr && value[0] != '\0') return value;
  }
  return {};
}

std::string language_of_locale(std::string_view locale, std::span<const std::string> languages) {
  // Without a separator the search gives npos and the whole name is kept, as for "de".
  std::string language(locale.substr(0, locale.find_first_of("_.@")));
  // std::tolower is undefined for negative values other than EOF, which a plain char above 127 can
  // be; hence the cast.
  for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // "tr" passes without being listed. "C" becomes "c", which matches only a listed "c", and
  // otherwise ends as "en".
  if (language == "tr" || std::ranges::find(languages, language) != languages.end()) return language;
  return "en";
}

}  // namespace zenvar
