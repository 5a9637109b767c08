#include "loaders/loader_dispatch.h"

#include "foundation/files.h"
#include "game/version_ids.h"
#include "profiles/profile_folders.h"
#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar {
namespace {

// What the profile was last launched or installed with; written, never read.
struct InstallRecord {
  std::string version;
  std::string sha1;
  Loader loader = Loader::Vanilla;
  std::optional<std::string> loader_version;
};

Error loader_not_available(Loader loader) {
  return Error(std::string(loader_display_name(loader)) + " yükleyicisi bu derlemede henüz kurulamıyor.");
}

}  // namespace
}  // namespace zenvar

namespace zenvar::json {

template <>
struct RecordTraits<InstallRecord> : RecordOptions {
  static constexpr std::string_view name = "InstallRecord";
  static constexpr auto fields =
      std::make_tuple(field("version", &InstallRecord::version), field("sha1", &InstallRecord::sha1),
                      field("loader", &InstallRecord::loader), field("loader_version", &InstallRecord::loader_version));
};

}  // namespace zenvar::json

namespace zenvar {
namespace {
json::Value write_json(const InstallRecord& record) { return json::write_record(record); }
}  // namespace

std::string_view loader_display_name(Loader loader) { return loader == Loader::Vanilla ? "" : loader_name(loader); }

std::string_view loader_folder_word(Loader loader) {
  switch (loader) {
    case Loader::Fabric: return "fabric";
    case Loader::Quilt: return "quilt";
    case Loader::NeoForge: return "neoforge";
    case Loader::Forge: return "forge";
    case Loader::OptiFine: return "optifine";
    case Loader::Vanilla: break;
  }
  return "";
}

Result<std::optional<std::string>> default_loader_version(Loader loader, const std::optional<std::string>& requested) {
  if (loader != Loader::Vanilla) return std::unexpected(loader_not_available(loader));
  if (auto checked = loader_version_of(loader, requested); !checked) return std::unexpected(checked.error());
  return std::optional<std::string>();
}

Result<std::filesystem::path> stored_loader_json_path(const std::filesystem::path& data_dir, Loader loader,
                                                      std::string_view game_version, std::string_view loader_version) {
  if (loader == Loader::Vanilla) return fail("Vanilla için yükleyici tanımı yoktur.");
  if (auto checked = check_loader_id(game_version); !checked) return std::unexpected(checked.error());
  if (loader == Loader::OptiFine) {
    if (auto build = optifine_version_id(loader_version); !build) return std::unexpected(build.error());
  } else if (auto checked = check_loader_id(loader_version); !checked) {
    return std::unexpected(checked.error());
  }
  const std::string mc(game_version);
  const std::string version(loader_version);
  std::string name;
  switch (loader) {
    case Loader::Fabric: name = "fabric-loader-" + version + "-" + mc; break;
    case Loader::Quilt: name = "quilt-loader-" + version + "-" + mc; break;
    case Loader::NeoForge: name = "neoforge-" + mc + "-" + version; break;
    case Loader::Forge: name = "forge-" + mc + "-" + version; break;
    case Loader::OptiFine: name = "optifine-" + mc + "-" + version; break;
    case Loader::Vanilla: break;
  }
  return safe_join(data_dir / "minecraft" / std::string(loader_folder_word(loader)), name + ".json");
}

Result<LoaderProfiles::Definition> LoaderDispatch::loader_definition(const std::filesystem::path& data_dir,
                                                                     Loader loader, std::string_view game_version,
                                                                     std::string_view loader_version) const {
  auto path = stored_loader_json_path(data_dir, loader, game_version, loader_version);
  if (!path) return std::unexpected(path.error());
  auto text = read_file(*path);
  if (!text) return std::unexpected(text.error());
  auto document = json::parse_value(*text);
  if (!document) return std::unexpected(document.error());
  return Definition{std::move(*path), std::move(*document)};
}

Result<nlohmann::json> LoaderDispatch::merge_loader_profile(Loader loader, const nlohmann::json& vanilla,
                                                            const nlohmann::json&, std::string_view,
                                                            std::string_view) const {
  if (loader == Loader::Vanilla) return vanilla;
  return std::unexpected(loader_not_available(loader));
}

Result<nlohmann::json> LoaderDispatch::install_loader(const std::filesystem::path&, const Profile& profile,
                                                      const nlohmann::json& vanilla, const JavaLocator&,
                                                      const std::atomic<bool>&, const StatusReport& report) const {
  if (profile.loader == Loader::Vanilla) return vanilla;
  report(std::string(loader_display_name(profile.loader)) + " hazırlanıyor…");
  return std::unexpected(loader_not_available(profile.loader));
}

Status LoaderDispatch::write_install_record(const std::filesystem::path& data_dir, const Profile& profile,
                                            const ManifestVersion& version) const {
  const InstallRecord record{profile.version, version.sha1, profile.loader, profile.loader_version};
  return write_atomic(profile_game_dir(data_dir, profile) / ".zenvarlauncher-install.json", json::write_text(record));
}

}  // namespace zenvar
