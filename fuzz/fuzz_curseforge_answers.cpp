// CurseForge's API answers as the launcher reads them: a project's file or a page of files from
// the answer's `data`, filtered for a profile, turned into the download record of a plan, and
// written for the interface. A file that reads must read back the same from what is written.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/list_rules.h"
#include "mods/curseforge_plan.h"
#include "records/json/document.h"
#include "records/services/curseforge.h"

namespace {

void use_files(const std::vector<zenvar::CfFile>& files) {
  static constexpr std::string_view kEndings[] = {".jar"};
  for (const zenvar::CfFile& file : files) static_cast<void>(zenvar::curseforge_plan_entry("mod", file, kEndings));
  static_cast<void>(zenvar::filter_curseforge_files(files, files.empty() ? 1 : files.front().mod_id, "1.21.4",
                                                    zenvar::curseforge_loader_names(zenvar::Loader::Fabric)));
  auto written = zenvar::json::parse_value(zenvar::serialize_cf_files(files));
  if (!written) __builtin_trap();
  auto again = zenvar::read_cf_files(*written);
  if (!again || *again != files) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto answer = zenvar::json::parse_value(text);
  if (!answer || !answer->is_object()) return 0;
  const auto found = answer->find("data");
  if (found == answer->end()) return 0;
  if (auto file = zenvar::read_cf_file(*found)) use_files({*file});
  if (auto files = zenvar::read_cf_files(*found)) use_files(*files);
  return 0;
}
