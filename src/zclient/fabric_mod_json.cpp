/*
 * Takes fabric.mod.json out of a mod's jar with libzip and hands its text to parse_fabric_meta.
 */
#include "zclient/fabric_mod_json.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <string>

namespace zenvar {
namespace {

// Bounds the memory one entry can take, whatever size the archive declares; reading stops here.
constexpr zip_uint64_t kMaxModJsonBytes = 1'048'576;

Error zip_error_of(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  // The message belongs to `error`, so it is used before zip_error_fini releases it.
  Error result(zip_error_strerror(&error));
  zip_error_fini(&error);
  return result;
}

}  // namespace

Result<FabricMeta> read_fabric_mod_json(const std::filesystem::path& jar) {
  int code = 0;
  // zip_discard closes without writing. `entry` is declared later and so is closed before its
  // archive.
  std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_open(jar.c_str(), ZIP_RDONLY, &code), zip_discard);
  if (!archive) return fail("Mod dosyası okunamadı.", zip_error_of(code));
  const zip_int64_t index = zip_name_locate(archive.get(), "fabric.mod.json", ZIP_FL_ENC_RAW);
  if (index < 0) return fail("Mod dosyasında fabric.mod.json yok.");
  std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(zip_fopen_index(archive.get(), zip_uint64_t(index), 0),
                                                           zip_fclose);
  if (!entry) return fail("Mod dosyası okunamadı.", Error(zip_strerror(archive.get())));
  std::string text(kMaxModJsonBytes, '\0');
  std::size_t filled = 0;
  // zip_fread may return fewer bytes than asked for; zero means the end of the entry.
  while (filled < text.size()) {
    const zip_int64_t got = zip_fread(entry.get(), text.data() + filled, text.size() - filled);
    if (got < 0) return fail("Mod dosyası okunamadı.", Error(zip_file_strerror(entry.get())));
    if (got == 0) break;
    filled += std::size_t(got);
  }
  text.resize(filled);
  // JSON forbids raw tabs and line breaks inside strings. Between tokens they are only whitespace,
  // so turning them into spaces keeps the meaning there.
  std::ranges::replace_if(text, [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  return parse_fabric_meta(text);
}

}  // namespace zenvar
