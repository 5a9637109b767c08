/*
 * Sends each loader operation to one of three families: Fabric with Quilt, Forge with NeoForge,
 * and OptiFine; Vanilla means no loader. The last two families install through install_or_reuse,
 * which takes a stored document when its libraries are present, or else finds Java, runs the
 * installer in a staging folder and stores the result. The document is stored before it is merged
 * into the vanilla one, so loader_definition can read it later and merge_loader_version can merge
 * it afresh. Fabric and Quilt fetch a profile instead and need no Java here.
 */
#include "loaders/loader_dispatch.h"

#include <sys/stat.h>

#include <fmt/format.h>

#include "foundation/clients.h"
#include "foundation/files.h"
#include "game/version_document.h"
#include "game/version_ids.h"
#include "loaders/fabric_merge.h"
#include "loaders/fabric_profile.h"
#include "loaders/forge_installer.h"
#include "loaders/forge_merge.h"
#include "loaders/forge_versions.h"
#include "loaders/install_record.h"
#include "loaders/install_staging.h"
#include "loaders/loader_json.h"
#include "loaders/loader_names.h"
#include "loaders/optifine_builds.h"
#include "loaders/optifine_install.h"

namespace zenvar {
namespace {

// Everything but Quilt gives the Fabric service, so call this only for these two loaders, as the
// switches below do.
const LoaderService& fabric_family_service(Loader loader) {
  return loader == Loader::Quilt ? quilt_service() : fabric_service();
}

// Follows links; a failed stat counts as no file.
bool is_regular_file_at(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The stored document, when every library it lists is on disk: then nothing is downloaded or
// run. Any failure here only means that the loader is installed again.
std::optional<nlohmann::json> reusable_document(const std::filesystem::path& stored,
                                                const std::filesystem::path& libraries_dir) {
  auto document = read_json_file(stored);
  if (!document) return std::nullopt;
  const nlohmann::json* libraries = member(*document, "libraries");
  // Stricter than the status check in install_record.cpp, where a missing list passes: without a
  // list nothing shows that the install is complete.
  if (libraries == nullptr || !libraries->is_array()) return std::nullopt;
  for (const nlohmann::json& library : *libraries) {
    const std::string* path = text_member(member_at(library, {"downloads", "artifact"}), "path");
    // A library without a path cannot be looked for, so the document is not reused.
    if (path == nullptr) return std::nullopt;
    auto file = safe_join(libraries_dir, *path);
    if (!file || !is_regular_file_at(*file)) return std::nullopt;
  }
  // The explicit move is needed because `*document` is no plain local name and would otherwise be
  // copied.
  return std::move(*document);
}

// What an installer run needs besides its own inputs.
struct InstallContext {
  // References only: the context must not outlive the install_loader call whose arguments it
  // points to.
  const std::filesystem::path& data_dir;
  const Profile& profile;
  const nlohmann::json& vanilla;
  const LoaderInstaller::JavaLocator& locate_java;
  const std::atomic<bool>& cancel;
  const StatusReport& report;

  std::filesystem::path game_dir() const { return data_dir / "minecraft"; }
  std::filesystem::path libraries_dir() const { return game_dir() / "libraries"; }
};

// Reuses the stored document or runs the installer in a fresh staging folder (removed whatever
// the outcome) and stores what it returns; then merges. Nothing is stored after a failure.
template <class RunInstaller, class Merge>
Result<LoaderInstaller::Installed> install_or_reuse(const InstallContext& context, const std::string& version,
                                                    const std::filesystem::path& stored, RunInstaller run_installer,
                                                    Merge merge) {
  // Shared by both ways out. The version is returned with the merged document, so a caller whose
  // profile named none learns which one was chosen.
  const auto installed = [&](const nlohmann::json& document) -> Result<LoaderInstaller::Installed> {
    auto merged = merge(document);
    if (!merged) return std::unexpected(merged.error());
    return LoaderInstaller::Installed{std::move(*merged), version};
  };
  // Once a document is reused its merge decides the result; a merge error is returned and does not
  // start the installer.
  if (auto reused = reusable_document(stored, context.libraries_dir())) return installed(*reused);
  // Asked for only now, so a reused install never needs Java.
  auto java = context.locate_java();
  if (!java) return std::unexpected(java.error());
  // The lambda bounds the staging folder's life: it is destroyed on return, before the document is
  // stored, so the document must not rely on files left in there.
  Result<nlohmann::json> document = [&]() -> Result<nlohmann::json> {
    auto staging = InstallStaging::create(stored.parent_path());
    if (!staging) return std::unexpected(staging.error());
    return run_installer(*java, staging->path());
  }();
  if (!document) return std::unexpected(document.error());
  // Written only after the installer has succeeded, so an earlier failure does not touch the
  // stored file here. A merge that fails afterwards leaves the new document in place.
  if (auto written = write_atomic(stored, compact_json(*document)); !written) return std::unexpected(written.error());
  return installed(*document);
}

// Settles the version first, because both the stored path and the installer depend on it, then
// leaves the order of the work to install_or_reuse through two lambdas.
Result<LoaderInstaller::Installed> install_forge_family(const InstallContext& context) {
  const Loader loader = context.profile.loader;
  const std::string& minecraft = context.profile.version;
  std::string version;
  if (context.profile.loader_version) {
    version = *context.profile.loader_version;
    // A version named by the profile is checked before it becomes part of a path;
    // pick_forge_version is asked only when the profile names none.
    if (auto checked = check_loader_id(version); !checked) return std::unexpected(checked.error());
  } else {
    auto picked = pick_forge_version(loader, minecraft, std::nullopt);
    if (!picked) return std::unexpected(picked.error());
    version = std::move(*picked);
  }
  auto stored = forge_version_json_path(context.data_dir, loader, minecraft, version);
  if (!stored) return std::unexpected(stored.error());
  // Called at most once, and only when nothing could be reused, so the HTTP client is not created
  // for a reused install.
  const auto run = [&](const std::filesystem::path& java, const std::filesystem::path& staging) {
    auto client = loader_http_client();
    // Spelled out as a Result because the lambda's return type is deduced, and both returns must
    // have the same type.
    if (!client) return Result<nlohmann::json>(std::unexpected(client.error()));
    return run_forge_installer(ForgeInstall{context.report, loader, version, minecraft, *client, staging,
                                            context.cancel, context.libraries_dir(), context.game_dir(),
                                            context.vanilla, java});
  };
  const auto merge = [&](const nlohmann::json& document) {
    return merge_forge_version(loader, context.vanilla, document, minecraft);
  };
  return install_or_reuse(context, version, *stored, run, merge);
}

// The OptiFine counterpart of install_forge_family: the build takes the place of the version, and
// no HTTP client is handed to the installer.
Result<LoaderInstaller::Installed> install_optifine_build(const InstallContext& context) {
  const std::string& minecraft = context.profile.version;
  std::string build;
  if (context.profile.loader_version) {
    build = *context.profile.loader_version;
    // Parsed here only to refuse a malformed build before a path is made from it; the parts
    // themselves are not kept.
    if (auto parts = optifine_version_id(build); !parts) return std::unexpected(parts.error());
  } else {
    auto picked = pick_optifine_build(minecraft, std::nullopt);
    if (!picked) return std::unexpected(picked.error());
    build = std::move(*picked);
  }
  auto stored = optifine_version_json_path(context.data_dir, minecraft, build);
  if (!stored) return std::unexpected(stored.error());
  const auto run = [&](const std::filesystem::path& java, const std::filesystem::path& staging) {
    // Parsed again, since a build picked from the list has not been through the check above.
    auto parts = optifine_version_id(build);
    if (!parts) return Result<nlohmann::json>(std::unexpected(parts.error()));
    return install_optifine(OptiFineInstall{context.report, build, minecraft, std::string(parts->first),
                                            std::string(parts->second), staging, context.cancel,
                                            context.libraries_dir(), context.game_dir(), context.vanilla, java});
  };
  const auto merge = [&](const nlohmann::json& document) {
    return merge_optifine_version(context.vanilla, document, minecraft);
  };
  return install_or_reuse(context, build, *stored, run, merge);
}

}  // namespace

Result<std::filesystem::path> stored_loader_json_path(const std::filesystem::path& data_dir, Loader loader,
                                                      std::string_view game_version, std::string_view loader_version) {
  switch (loader) {
    case Loader::Fabric:
    case Loader::Quilt:
      // Takes the loader version before the game version, the reverse of the other two calls. Both
      // are string views, so swapping them would still compile.
      return fabric_profile_path(data_dir, fabric_family_service(loader), loader_version, game_version);
    case Loader::NeoForge:
    case Loader::Forge:
      return forge_version_json_path(data_dir, loader, game_version, loader_version);
    case Loader::OptiFine:
      return optifine_version_json_path(data_dir, game_version, loader_version);
    case Loader::Vanilla:
      break;
  }
  return fail("Vanilla için yükleyici tanımı yoktur.");
}

// Gives no value for Vanilla, which is a success, and an error when a version is requested for it.
// For the other loaders the family's own pick function decides what a request or its absence
// means.
Result<std::optional<std::string>> default_loader_version(Loader loader, std::string_view game_version,
                                                          const std::optional<std::string>& requested) {
  // Only a starting value: each case that reaches the check below has replaced it.
  Result<std::string> chosen = std::string();
  switch (loader) {
    case Loader::Vanilla:
      if (requested) return fail("Vanilla için yükleyici sürümü verilmez.");
      return std::optional<std::string>();
    case Loader::Fabric:
    case Loader::Quilt:
      chosen = pick_stable_loader(fabric_family_service(loader), game_version, requested);
      break;
    case Loader::NeoForge:
    case Loader::Forge:
      chosen = pick_forge_version(loader, game_version, requested);
      break;
    case Loader::OptiFine:
      chosen = pick_optifine_build(game_version, requested);
      break;
  }
  if (!chosen) return std::unexpected(chosen.error());
  return std::optional<std::string>(std::move(*chosen));
}

Result<LoaderList> fetch_loader_versions(std::string_view game_version, std::optional<Loader> loader) {
  // A caller that names no loader gets Fabric's list.
  const Loader chosen = loader.value_or(Loader::Fabric);
  switch (chosen) {
    case Loader::Fabric:
    case Loader::Quilt:
      return list_fabric_loaders(fabric_family_service(chosen), game_version);
    case Loader::NeoForge:
    case Loader::Forge:
      return fetch_forge_versions(chosen, game_version);
    case Loader::OptiFine:
      return list_optifine_builds(game_version);
    case Loader::Vanilla:
      break;
  }
  return fail("Vanilla için yükleyici sürümü yoktur.");
}

// Works on documents already in memory and reads no stored file itself. It serves the installation
// status check and merge_loader_profile alike, so a change here reaches both.
Result<nlohmann::json> merge_loader_version(Loader loader, const nlohmann::json& vanilla,
                                            const nlohmann::json& stored, std::string_view game_version) {
  switch (loader) {
    case Loader::Fabric:
    case Loader::Quilt:
      return merge_fabric_profile(fabric_family_service(loader), vanilla, stored, game_version);
    case Loader::NeoForge:
    case Loader::Forge:
      return merge_forge_version(loader, vanilla, stored, game_version);
    case Loader::OptiFine:
      return merge_optifine_version(vanilla, stored, game_version);
    case Loader::Vanilla:
      break;
  }
  // Vanilla has nothing to merge: the result is a copy of the vanilla document, and `stored` is
  // ignored.
  return vanilla;
}

// Reads the file that an earlier install stored and downloads nothing. A missing or unreadable one
// is an error, which check_install_record turns into "not installed".
Result<LoaderProfiles::Definition> LoaderDispatch::loader_definition(const std::filesystem::path& data_dir,
                                                                     Loader loader, std::string_view game_version,
                                                                     std::string_view loader_version) const {
  auto path = stored_loader_json_path(data_dir, loader, game_version, loader_version);
  if (!path) return std::unexpected(path.error());
  auto document = read_json_file(*path);
  if (!document) return std::unexpected(document.error());
  return Definition{std::move(*path), std::move(*document)};
}

// The loader version stays unnamed because no family's merge takes it.
Result<nlohmann::json> LoaderDispatch::merge_loader_profile(Loader loader, const nlohmann::json& vanilla,
                                                            const nlohmann::json& definition,
                                                            std::string_view game_version, std::string_view) const {
  return merge_loader_version(loader, vanilla, definition, game_version);
}

Result<LoaderInstaller::Installed> LoaderDispatch::install_loader(const std::filesystem::path& data_dir,
                                                                 const Profile& profile, const nlohmann::json& vanilla,
                                                                 const JavaLocator& locate_java,
                                                                 const std::atomic<bool>& cancel,
                                                                 const StatusReport& report) const {
  // Leaves before the report, so a Vanilla profile shows no preparing message and gets no loader
  // version.
  if (profile.loader == Loader::Vanilla) return Installed{vanilla, std::nullopt};
  report(fmt::format("{} hazırlanıyor…", loader_display_name(profile.loader)));
  const InstallContext context{data_dir, profile, vanilla, locate_java, cancel, report};
  switch (profile.loader) {
    case Loader::Fabric:
    case Loader::Quilt: {
      // Fabric and Quilt bypass install_or_reuse: no staging folder is made here and `locate_java`
      // is not called.
      auto fabric = fetch_fabric_profile(fabric_family_service(profile.loader), data_dir, profile, vanilla, cancel);
      if (!fabric) return std::unexpected(fabric.error());
      return Installed{std::move(fabric->merged), std::move(fabric->loader_version)};
    }
    case Loader::NeoForge:
    case Loader::Forge:
      return install_forge_family(context);
    case Loader::OptiFine:
      return install_optifine_build(context);
    case Loader::Vanilla:
      break;
  }
  // Vanilla has already returned above; this gives the function a value after the switch.
  return Installed{vanilla, std::nullopt};
}

Status LoaderDispatch::write_install_record(const std::filesystem::path& data_dir, const Profile& profile,
                                            const ManifestVersion& version) const {
  // The qualification matters: inside the class the plain name finds this method first, and the
  // call would go back to itself.
  return zenvar::write_install_record(data_dir, profile, version);
}

}  // namespace zenvar
