// A mod jar from outside (a download, or a file the player put in the mods folder) as the client
// mod's install reads it: its fabric.mod.json, then the version ranges it names, compared the way
// Iris and Sodium are matched.

#include <cstddef>
#include <cstdint>

#include "fuzz_files.h"
#include "zclient/fabric_mod_json.h"
#include "zclient/mod_versions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto jar = zenvar::fuzzing::work_folder("fabric-mod-jar") / "mod.jar";
  zenvar::fuzzing::write_input(jar, data, size);
  const auto meta = zenvar::read_fabric_mod_json(jar);
  if (!meta) return 0;
  for (const auto& [name, range] : meta->depends) {
    if (range.is_string()) static_cast<void>(zenvar::version_range_matches(range.get_ref<const std::string&>(), meta->version));
    static_cast<void>(zenvar::compare_mod_versions(name, meta->version));
  }
  return 0;
}
