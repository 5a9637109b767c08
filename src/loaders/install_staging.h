#pragma once

// The staging folder of one loader install: "<loader folder>/.install-<uuid>", holding the
// installer and what it unpacks for the length of one installer run, removed with everything in
// it when the run ends, whatever its outcome. A run that was killed leaves its folder behind;
// every install first removes such leftovers from its loader folder. A folder counts as left
// over when no install of this process holds it: the data folder's lock keeps every other
// launcher out of the folder, so this process's installs are the only ones that can be running.

#include <filesystem>
#include <string_view>

#include "foundation/error.h"

namespace zenvar {

class InstallStaging {
 public:
  // Removes the staging folders no running install holds from `loader_folder` (failures to
  // remove one are ignored: the next install tries again), then creates a fresh one there with
  // its missing parents and holds it. Failure: the system's text.
  static Result<InstallStaging> create(const std::filesystem::path& loader_folder);

  InstallStaging(InstallStaging&& other) noexcept;
  InstallStaging& operator=(InstallStaging&&) = delete;
  InstallStaging(const InstallStaging&) = delete;
  InstallStaging& operator=(const InstallStaging&) = delete;
  // Removes the folder with everything in it (a failure is ignored) and lets it go.
  ~InstallStaging();

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit InstallStaging(std::filesystem::path path) : path_(std::move(path)) {}

  std::filesystem::path path_;
};

// Whether a name is one of a staging folder: ".install-" and a UUID as the launcher writes it.
bool is_install_staging_name(std::string_view name);

}  // namespace zenvar
