#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "game/game_files.h"
#include "records/profile.h"
#include "records/services/version_manifest.h"

namespace zenvar {

// What a launch needs of the mod loaders: the profile's loader installed and merged into the
// vanilla version file, and the record of what the profile was last launched with. The loaders
// implement it; game installation never depends on them directly.
class LoaderInstaller {
 public:
  // The Java program for the loader installers that run Java, or the search's error.
  using JavaLocator = std::function<Result<std::filesystem::path>()>;

  struct Installed {
    // The version file the game starts with: a copy of the vanilla one for Vanilla, else the
    // merge of the vanilla file with the (installed or reused) loader's own.
    nlohmann::json document;
    // The loader version installed: the profile's, or the loader's default when it names none.
    std::optional<std::string> loader_version;
  };

  virtual ~LoaderInstaller() = default;
  virtual Result<Installed> install_loader(const std::filesystem::path& data_dir, const Profile& profile,
                                                const nlohmann::json& vanilla, const JavaLocator& locate_java,
                                                const std::atomic<bool>& cancel, const StatusReport& report) const = 0;
  // Writes .zenvarlauncher-install.json in the profile's game folder.
  virtual Status write_install_record(const std::filesystem::path& data_dir, const Profile& profile,
                                      const ManifestVersion& version) const = 0;
};

}  // namespace zenvar
