#pragma once

#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "records/profile.h"

namespace zenvar {

// What game installation needs of the mod loaders: where a loader's version definition lies,
// and how it is merged into the vanilla version document. The loaders implement it; game
// installation never depends on them directly.
class LoaderProfiles {
 public:
  struct Definition {
    std::filesystem::path path;  // inside the data folder
    nlohmann::json document;
  };

  virtual ~LoaderProfiles() = default;
  virtual Result<Definition> loader_definition(const std::filesystem::path& data_dir, Loader loader,
                                               std::string_view game_version,
                                               std::string_view loader_version) const = 0;
  // The merged document has `downloads`.`client`.`sha1`, `libraries` and `assetIndex` in the
  // vanilla form.
  virtual Result<nlohmann::json> merge_loader_profile(Loader loader, const nlohmann::json& vanilla,
                                                      const nlohmann::json& definition, std::string_view game_version,
                                                      std::string_view loader_version) const = 0;
};

}  // namespace zenvar
