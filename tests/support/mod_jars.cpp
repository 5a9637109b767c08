#include "support/mod_jars.h"

#include <zip.h>

#include <stdexcept>

#include "foundation/files.h"
#include "support/temp_dir.h"

namespace zenvar::testing {

std::string fabric_mod_jar(const std::string& id, const std::string& version, const nlohmann::json& extra) {
  nlohmann::json meta{{"schemaVersion", 1}, {"id", id}, {"version", version}};
  if (extra.is_object()) meta.update(extra);
  return jar_with_entry("fabric.mod.json", meta.dump());
}

std::string jar_with_entry(const std::string& name, const std::string& text) {
  const TempDir folder;
  const auto path = folder / "mod.jar";
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open");
  zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
  // A fixed time stamp, so the same entry always gives the same bytes.
  const zip_int64_t index = source == nullptr ? -1 : zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0 || zip_file_set_mtime(archive, zip_uint64_t(index), 946684800, 0) != 0 || zip_close(archive) != 0) {
    throw std::runtime_error("zip write");
  }
  return read_file(path).value();
}

}  // namespace zenvar::testing
