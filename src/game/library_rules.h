#pragma once

// The rules of version files (on which systems a library or an argument applies) and the
// library step of an installation: artifacts for the class path, native archives unpacked.

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "foundation/http_client.h"
#include "foundation/verified_files.h"

namespace zenvar {

// The system as version-file rules see it: the real one. No optional feature is ever set.
struct GameSystem {
  std::string os_name;     // "linux"
  std::vector<std::string> arch_names;  // every name a rule may give this architecture ("x86_64", "amd64")
  std::string os_version;  // the kernel release
};

// The system this program runs on.
const GameSystem& current_game_system();

// Whether a rule list allows its element on the system (an absent or non-list value allows).
bool rules_allow(const nlohmann::json* rules, const GameSystem& system = current_game_system());

// The classifier of an element's native archive on this system (`natives`.<os name>, with every
// "${arch}" replaced by "64"), or none when the element names no natives for it.
std::optional<std::string> native_classifier(const nlohmann::json& library,
                                             const GameSystem& system = current_game_system());

// The files the library step brings in place for one element.
struct LibraryFiles {
  std::optional<std::filesystem::path> artifact;  // for the class path
  std::optional<std::filesystem::path> natives;   // the native archive, still to be unpacked
};

// The library step of an installation, for one element of a version file's `libraries` that
// the rules allowed. Elements marked `zenvarlauncher_fabric` are fetched with the Fabric client
// (absent unless the profile's loader is Fabric or Quilt, which makes such an element an error)
// and only from Fabric's or Quilt's hosts; elements marked `zenvarlauncher_loader` with the
// loader client by `download_loader_library`; all others with the game-file client. The same
// client fetches the element's native archive. Gives the artifact's path (none when the
// element has no artifact) and the native archive's, for `unpack_library_natives`. Each file is
// bounded by the `size` its definition gives; `report` (when given) hears which file a slow
// server keeps the step waiting for.
Result<LibraryFiles> fetch_library_files(const nlohmann::json& library, HttpClient& game_client,
                                         HttpClient& loader_client, HttpClient* fabric_client,
                                         const std::filesystem::path& libraries_dir, const std::atomic<bool>* cancel,
                                         VerifiedFiles* verified,
                                         const std::function<void(const std::string&)>& report = nullptr);

// Unpacks an element's native archive into the natives folder, without the entries that the
// element's `extract`.`exclude` names; a cancel stops it with "İşlem iptal edildi.".
Status unpack_library_natives(const nlohmann::json& library, const std::filesystem::path& archive,
                              const std::filesystem::path& natives_dir, const std::atomic<bool>& cancel);

// Brings an artifact object (`path`, `url`, `sha1`, and `size` when known) to its place below
// the libraries folder, checked against its SHA-1 and bounded by its size; gives its path.
Result<std::filesystem::path> download_library(HttpClient& client, const nlohmann::json& artifact,
                                               const std::filesystem::path& libraries_dir,
                                               const std::atomic<bool>* cancel, VerifiedFiles* verified,
                                               const std::function<void(const std::string&)>& report = nullptr);

// The same for a library that a Forge, NeoForge or OptiFine installation added: an address must
// be on a loader host; without one the file must already be there (the loader's installer put
// it there), checked against its SHA-1 when the definition gives a whole one.
Result<std::filesystem::path> download_loader_library(HttpClient& client, const nlohmann::json& artifact,
                                                      const std::filesystem::path& libraries_dir,
                                                      const std::atomic<bool>* cancel, VerifiedFiles* verified,
                                                      const std::function<void(const std::string&)>& report = nullptr);

// Removes every file of the version file's loader libraries that the loader's installer made
// (no address to fetch it from) whose content fails the whole SHA-1 its definition gives: a
// damaged or cut-off file, so that the loader's next install makes it again instead of every
// launch stopping at it. Gives whether any was removed. Missing, unreadable and correct files,
// and those the verified-file store vouches for, are left alone.
Result<bool> remove_damaged_installer_files(const nlohmann::json& document,
                                           const std::filesystem::path& libraries_dir, VerifiedFiles* verified);

}  // namespace zenvar
