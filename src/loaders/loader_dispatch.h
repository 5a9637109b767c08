#pragma once

// The loader dispatch that every launch and install goes through: the profile's loader installed
// in the shared game folder (or its stored version document reused) and merged into the vanilla
// version document. Also the per-loader lookups that share it: the stored document of a loader
// version, the default loader version, and the loader-version lists.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "game/loader_installer.h"
#include "game/loader_profiles.h"
#include "loaders/loader_list.h"

namespace zenvar {

// Where a loader's own version document is stored under <data>/minecraft/<folder word>/:
// fabric-loader-<loader version>-<mc>.json, quilt-loader-<loader version>-<mc>.json,
// neoforge-<mc>-<loader version>.json, forge-<mc>-<loader version>.json or
// optifine-<mc>-<build id>.json; every id checked by its rule first.
Result<std::filesystem::path> stored_loader_json_path(const std::filesystem::path& data_dir, Loader loader,
                                                      std::string_view game_version, std::string_view loader_version);

// The loader version a profile is made or installed with: the requested one once the loader's
// list holds it, else the list's default; none for Vanilla ("Vanilla için yükleyici sürümü
// verilmez." when one is requested). Asks the loader's service.
Result<std::optional<std::string>> default_loader_version(Loader loader, std::string_view game_version,
                                                          const std::optional<std::string>& requested);

// The versions the interface offers for a game version (no loader: Fabric's); Vanilla has none.
Result<LoaderList> fetch_loader_versions(std::string_view game_version, std::optional<Loader> loader);

// The merge of a stored loader document into the vanilla one, without any download or install;
// for Vanilla a copy of the vanilla document.
Result<nlohmann::json> merge_loader_version(Loader loader, const nlohmann::json& vanilla,
                                            const nlohmann::json& stored, std::string_view game_version);

class LoaderDispatch final : public LoaderProfiles, public LoaderInstaller {
 public:
  Result<Definition> loader_definition(const std::filesystem::path& data_dir, Loader loader,
                                       std::string_view game_version, std::string_view loader_version) const override;
  Result<nlohmann::json> merge_loader_profile(Loader loader, const nlohmann::json& vanilla,
                                              const nlohmann::json& definition, std::string_view game_version,
                                              std::string_view loader_version) const override;
  Result<Installed> install_loader(const std::filesystem::path& data_dir, const Profile& profile,
                                        const nlohmann::json& vanilla, const JavaLocator& locate_java,
                                        const std::atomic<bool>& cancel, const StatusReport& report) const override;
  Status write_install_record(const std::filesystem::path& data_dir, const Profile& profile,
                              const ManifestVersion& version) const override;
};

}  // namespace zenvar
