/*
 * Builds one launchable version document by laying a loader's version document over the vanilla
 * one. The merge starts from a copy of the vanilla document, so fields it does not touch stay as
 * they were, and it stops at the first failed check with no partial result. Both documents must
 * name the same Minecraft version before anything is joined. Loader libraries are checked and
 * marked first, and their keys then decide which vanilla libraries are left out.
 */
#include "loaders/forge_merge.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "foundation/files.h"
#include "foundation/service_hosts.h"
#include "foundation/text.h"
#include "game/version_document.h"
#include "loaders/forge_processors.h"
#include "loaders/loader_names.h"

namespace zenvar {
namespace {

// A dotted Java class name: pieces of ASCII letters, digits, "$" and "_", none empty.
bool is_dotted_class_name(std::string_view name) {
  // Counts the characters since the last dot. An empty piece is caught in the loop for ".a" or
  // "a..b", and by the final test for "a." or an empty name.
  std::size_t piece_length = 0;
  for (char c : name) {
    if (c == '.') {
      if (piece_length == 0) return false;
      piece_length = 0;
      continue;
    }
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' ||
                         c == '_';
    if (!allowed) return false;
    ++piece_length;
  }
  return piece_length > 0;
}

// Vanilla arguments come first and the loader's follow. A document without a list of this kind
// adds nothing, so the result is an array even when both lack one.
nlohmann::json joined_arguments(const nlohmann::json& vanilla, const nlohmann::json& loader_version,
                                std::string_view kind) {
  nlohmann::json list = nlohmann::json::array();
  for (const nlohmann::json* document : {&vanilla, &loader_version}) {
    const nlohmann::json* arguments = member_at(*document, {"arguments", kind});
    if (arguments == nullptr || !arguments->is_array()) continue;
    for (const nlohmann::json& argument : *arguments) list.push_back(argument);
  }
  return list;
}

// The loader library as the launch reads it: its path and address set, marked with the loader.
Result<nlohmann::json> marked_library(const nlohmann::json& library, std::string_view name, Loader loader) {
  const nlohmann::json* artifact = member_at(library, {"downloads", "artifact"});
  std::string path;
  if (const std::string* given = text_member(artifact, "path")) {
    path = *given;
  } else {
    auto derived = maven_coordinate_path(name);
    if (!derived) return std::unexpected(derived.error());
    path = std::move(*derived);
  }
  // Only the outcome of the join is used. It vets a path given by the document as well as a
  // derived one, while the stored path stays relative.
  if (auto joined = safe_join("libraries", path); !joined) return std::unexpected(joined.error());
  const std::string* given_url = text_member(artifact, "url");
  const std::string url = given_url != nullptr ? *given_url : std::string();
  // An empty or absent address skips the host check and is stored as an empty string.
  if (!url.empty() && !is_loader_host(url)) {
    return fail(fmt::format("Yükleyici kütüphanesi izin verilen adreste değil: {}", name));
  }
  // These shapes must be settled before the writes below: indexing a JSON value that is neither an
  // object nor null by key throws. Absent levels are fine, as the writes create them.
  const nlohmann::json* downloads = member(library, "downloads");
  if ((downloads != nullptr && !downloads->is_object()) || (artifact != nullptr && !artifact->is_object())) {
    return fail(fmt::format("Yükleyici kütüphanesi tanımı geçersiz: {}", name));
  }
  nlohmann::json marked = library;
  marked["downloads"]["artifact"]["path"] = std::move(path);
  marked["downloads"]["artifact"]["url"] = url;
  marked["zenvarlauncher_loader"] = std::string(loader_folder_word(loader));
  return marked;
}

}  // namespace

// Leaving the version out lets a loader library displace the vanilla one whatever their versions:
// "org.ow2.asm:asm:9.7" and "org.ow2.asm:asm:9.3" both give "org.ow2.asm:asm:". A classifier keeps
// its own key. Padding to four pieces makes the indexing valid for short names.
std::string library_key(std::string_view name) {
  name = name.substr(0, name.find('@'));
  std::vector<std::string_view> pieces = split_text(name, ':');
  pieces.resize(std::max<std::size_t>(pieces.size(), 4));
  return fmt::format("{}:{}:{}", pieces[0], pieces[1], pieces[3]);
}

Result<nlohmann::json> merge_forge_version(Loader loader, const nlohmann::json& vanilla,
                                           const nlohmann::json& loader_version, std::string_view minecraft) {
  const std::string* inherits = text_member(loader_version, "inheritsFrom");
  const std::string* vanilla_id = text_member(vanilla, "id");
  // The loader document must inherit from the requested version, and the vanilla document must be
  // that version; otherwise the arguments and libraries of two different games would be mixed.
  if (inherits == nullptr || *inherits != minecraft || vanilla_id == nullptr || *vanilla_id != minecraft) {
    return fail(fmt::format("{} sürüm tanımı vanilla ile eşleşmiyor.", loader_display_name(loader)));
  }
  const std::string* main_class = text_member(loader_version, "mainClass");
  if (main_class == nullptr) return fail("Yükleyici giriş sınıfı eksik");
  if (!is_dotted_class_name(*main_class)) return fail("Yükleyici giriş sınıfı geçersiz.");

  nlohmann::json merged = vanilla;
  merged["mainClass"] = *main_class;
  // A missing member is accepted and gets created below; a value of another type is refused,
  // because writing keys into it would throw.
  if (const nlohmann::json* arguments = member(vanilla, "arguments"); arguments != nullptr && !arguments->is_object()) {
    return fail("Vanilla argümanları geçersiz.");
  }
  for (const std::string_view kind : {"jvm", "game"}) {
    merged["arguments"][std::string(kind)] = joined_arguments(vanilla, loader_version, kind);
  }

  const nlohmann::json* loader_libraries = member(loader_version, "libraries");
  if (loader_libraries == nullptr || !loader_libraries->is_array()) return fail("Yükleyici kütüphaneleri eksik");
  nlohmann::json libraries = nlohmann::json::array();
  std::unordered_set<std::string> keys;
  for (const nlohmann::json& library : *loader_libraries) {
    const std::string* name = text_member(library, "name");
    if (name == nullptr) return fail("Kütüphane adı eksik");
    auto marked = marked_library(library, *name, loader);
    if (!marked) return std::unexpected(marked.error());
    // The first loader entry with a key wins. A later duplicate is dropped, but it has already
    // been through the checks in marked_library, so a bad duplicate still fails the merge.
    if (keys.insert(library_key(*name)).second) libraries.push_back(std::move(*marked));
  }
  const nlohmann::json* vanilla_libraries = member(vanilla, "libraries");
  if (vanilla_libraries == nullptr || !vanilla_libraries->is_array()) return fail("Vanilla kütüphaneleri eksik");
  for (const nlohmann::json& library : *vanilla_libraries) {
    const std::string* name = text_member(library, "name");
    // Vanilla keys are not added to the set, so vanilla entries sharing a key with each other all
    // stay. An entry without a name is looked up as "::".
    if (!keys.contains(library_key(name != nullptr ? *name : std::string()))) libraries.push_back(library);
  }
  merged["libraries"] = std::move(libraries);
  return merged;
}

}  // namespace zenvar
