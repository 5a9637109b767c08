#pragma once

// The platform fakes with the mod sets on top, and the profiles and folders the mod tests use.

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "../platforms/platform_fixture.h"
#include "fake_services/mod_sets.h"
#include "mods/mod_download.h"
#include "records/mod_manifest.h"

namespace zenvar::testing {

class ModsFixture : public PlatformFixture {
 protected:
  ModsFixture() { serve_mod_sets(server_); }

  Profile fabric_profile(std::string version = "1.20.1") const { return profile(std::move(version), Loader::Fabric); }
  std::filesystem::path game_dir() const { return data_ / "instances" / fabric_profile().id.to_string(); }
  std::filesystem::path mods_dir() const { return game_dir() / "mods"; }

  // The mods folder's names and the manifest's text, to compare before and after a failure.
  std::vector<std::string> mods_names() const { return folder_names(mods_dir()); }
  std::string manifest_text() const;

  // A Modrinth mod project (asked for by id or slug) with one Fabric release for the game version,
  // whose one file is `jar` on the CDN; it requires the projects given.
  void serve_jar_project(const std::string& id, const std::string& slug, const std::string& version_id,
                         const std::string& filename, const std::string& jar, const std::string& game_version,
                         const std::vector<std::string>& required = {});

  std::atomic<bool> cancel_{false};
  std::vector<std::string> statuses_;
  ModStatusCallback status_ = [this](const std::string& text) { statuses_.push_back(text); };
  ModProgressCallback no_progress_;
};

// The project ids of the entries, in order.
std::vector<std::string> ids_of(const std::vector<InstalledModEntry>& entries);

// A manifest entry whose file is written with these bytes into the mods folder.
InstalledModEntry write_managed_mod(const std::filesystem::path& game_dir, std::string project, std::string filename,
                                    const std::string& bytes, bool enabled = true,
                                    std::vector<std::string> requires_ = {}, bool user_selected = true);

}  // namespace zenvar::testing
