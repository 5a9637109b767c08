#pragma once

// The client processors of a Forge or NeoForge install profile: Java programs, published as
// Maven artifacts, that write the patched game files the loader needs. Each runs with the game
// version's Java in the staging folder unless its declared outputs are already there with the
// right digests, and its outputs are checked after it ran.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "records/profile.h"

namespace zenvar {

class InstallerArchive;

// Key → value texts that processor arguments and outputs refer to as "{KEY}".
using ProcessorData = std::map<std::string, std::string>;

// group:artifact:version[:classifier][@extension] → group/path/artifact/version/artifact-version
// [-classifier].extension ("jar" by default); "Maven koordinatı geçersiz: {c}" otherwise.
Result<std::string> maven_coordinate_path(std::string_view coordinate);

// "[coordinate]" → the full path of that library; anything else with every "{KEY}" of the data
// map replaced by its value (inserted text is not searched again; unknown keys stay).
Result<std::string> expand_processor_value(std::string_view text, const std::filesystem::path& libraries_dir,
                                           const ProcessorData& data);

// The processors whose "sides" is absent, not a list, or holds "client"; in their order.
std::vector<const nlohmann::json*> client_side_processors(const nlohmann::json& processors);

// (file, expected SHA-1) pairs of a processor's "outputs", both expanded, the digest's quotes
// removed; in ascending order of the keys.
using ProcessorOutputs = std::vector<std::pair<std::string, std::string>>;
Result<ProcessorOutputs> processor_outputs(const nlohmann::json& processor, const std::filesystem::path& libraries_dir,
                                           const ProcessorData& data);

// True when every listed file exists with the expected SHA-1 (letter case aside).
bool outputs_match(const ProcessorOutputs& outputs);

// The "Main-Class:" of a jar's META-INF/MANIFEST.MF.
Result<std::string> processor_main_class(const std::filesystem::path& jar);

struct ProcessorRun {
  const nlohmann::json& install_profile;  // its "processors" is a list
  const ProcessorData& data;
  std::filesystem::path libraries_dir;
  std::filesystem::path staging_dir;  // every processor's working folder
  std::filesystem::path java;
  Loader loader;  // Forge or NeoForge
  std::function<void(const std::string&)> report;
  const std::atomic<bool>& cancel;
};

// Runs the client processors in order, skipping those whose outputs already match. A processor
// that fails, whose outputs do not match, or that is killed by a cancel leaves none of its
// declared outputs in the libraries folder with wrong content.
Status run_forge_processors(const ProcessorRun& run);

}  // namespace zenvar
