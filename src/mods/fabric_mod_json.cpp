/*
 * Reads fabric.mod.json from a jar into memory, smooths its whitespace and leaves the parsing to
 * parse_fabric_meta.
 */
#include "mods/fabric_mod_json.h"

#include <algorithm>
#include <string>

#include "foundation/zip_reading.h"

namespace zenvar {
namespace {

// Bounds the memory used, whatever size the archive states for the entry.
constexpr zip_uint64_t kMaxModJsonBytes = 1'048'576;

}  // namespace

Result<FabricMeta> read_fabric_mod_json(const std::filesystem::path& jar) {
  auto archive = open_zip_for_reading(jar);
  if (!archive) return fail("Mod dosyası okunamadı.", archive.error());
  const zip_int64_t index = zip_name_locate(archive->get(), "fabric.mod.json", ZIP_FL_ENC_RAW);
  if (index < 0) return fail("Mod dosyasında fabric.mod.json yok.");
  const ZipEntry entry(zip_fopen_index(archive->get(), zip_uint64_t(index), 0));
  if (!entry) return fail("Mod dosyası okunamadı.", Error(zip_strerror(archive->get())));
  std::string text(kMaxModJsonBytes, '\0');
  std::size_t filled = 0;
  // zip_fread may return fewer bytes than asked for, so reading goes on until the end of the entry
  // or a full buffer.
  while (filled < text.size()) {
    const zip_int64_t got = zip_fread(entry.get(), text.data() + filled, text.size() - filled);
    if (got < 0) return fail("Mod dosyası okunamadı.", Error(zip_file_strerror(entry.get())));
    if (got == 0) break;
    filled += std::size_t(got);
  }
  text.resize(filled);
  // JSON forbids raw line breaks and tabs inside strings; as spaces they parse, and between tokens
  // the change makes no difference.
  std::ranges::replace_if(text, [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  return parse_fabric_meta(text);
}

}  // namespace zenvar
