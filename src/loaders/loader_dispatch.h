#pragma once

// The loader dispatch that every launch and install goes through. Vanilla profiles get a copy of
// the vanilla version file; the installers and merges of Fabric, Quilt, Forge, NeoForge and
// OptiFine are not part of this build yet, so a profile with a loader fails with a clear error.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/loader_installer.h"
#include "game/loader_profiles.h"

namespace zenvar {

// "Fabric", "Quilt", "NeoForge", "Forge", "OptiFine"; empty for Vanilla.
std::string_view loader_display_name(Loader loader);
// The folder of a loader's stored version files under <data>/minecraft; empty for Vanilla.
std::string_view loader_folder_word(Loader loader);

// Where a loader's own version file is stored: under <data>/minecraft/<folder word>/, named
// fabric-loader-<loader version>-<mc>.json, quilt-loader-<loader version>-<mc>.json,
// neoforge-<mc>-<loader version>.json, forge-<mc>-<loader version>.json or
// optifine-<mc>-<build id>.json; every id checked by its rule first.
Result<std::filesystem::path> stored_loader_json_path(const std::filesystem::path& data_dir, Loader loader,
                                                      std::string_view game_version, std::string_view loader_version);

// The loader version a new profile is made with. Vanilla takes none ("Vanilla için yükleyici
// sürümü verilmez." when one is named); the other loaders cannot be installed in this build yet,
// so choosing their version fails with "<Loader> yükleyicisi bu derlemede henüz kurulamıyor.".
Result<std::optional<std::string>> default_loader_version(Loader loader, const std::optional<std::string>& requested);

class LoaderDispatch final : public LoaderProfiles, public LoaderInstaller {
 public:
  Result<Definition> loader_definition(const std::filesystem::path& data_dir, Loader loader,
                                       std::string_view game_version, std::string_view loader_version) const override;
  Result<nlohmann::json> merge_loader_profile(Loader loader, const nlohmann::json& vanilla,
                                              const nlohmann::json& definition, std::string_view game_version,
                                              std::string_view loader_version) const override;
  Result<nlohmann::json> install_loader(const std::filesystem::path& data_dir, const Profile& profile,
                                        const nlohmann::json& vanilla, const JavaLocator& locate_java,
                                        const std::atomic<bool>& cancel, const StatusReport& report) const override;
  Status write_install_record(const std::filesystem::path& data_dir, const Profile& profile,
                              const ManifestVersion& version) const override;
};

}  // namespace zenvar
