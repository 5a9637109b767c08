#pragma once

// The native side's copy of the interface's text catalogs, embedded at build time
// (ui/CMakeLists.txt; tools/embed_assets --texts): "templates.json" with the templates' order of
// trial and the native texts, and "<language>.json" with each language's catalog, each file
// compressed with Brotli.

#include <cstddef>
#include <span>
#include <string_view>

namespace zenvar {

struct EmbeddedText {
  std::string_view name;        // "templates.json", "de.json", …
  std::string_view compressed;  // Brotli
  std::size_t size;             // the file's size once decompressed
};

// Defined by the generated source of the zenvar_native_texts library.
std::span<const EmbeddedText> embedded_native_texts();

}  // namespace zenvar
