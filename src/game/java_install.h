#pragma once

// Installing Eclipse Temurin's Java runtime (JRE) of one major version into the launcher's
// `runtimes` folder, where Java detection finds it: the latest release that Adoptium's API names
// for this machine, downloaded only from Adoptium's release archives and checked against the
// API's SHA-256 digest, unpacked into a staging folder, tested by running it, and moved into
// place in one rename.
//
// Files below `runtimes` in the data folder:
//   java-<major>.tar.gz         the archive, kept and reused by later installations
//   .staging-<uuid>             one installation's staging folder
//   <major>/<uuid>/<top>/bin/java  an installed runtime

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/error.h"
#include "game/game_files.h"

namespace zenvar {

// Adoptium's name for a machine architecture as uname gives it ("x86_64" is "x64", "aarch64"
// stays "aarch64"); others are passed on as they are.
std::string adoptium_architecture(std::string_view machine);

// The API address of the latest Temurin JRE of a major version for Linux on this architecture.
std::string java_runtime_api_address(std::uint32_t major, std::string_view architecture);

// Each status text goes to `report` (the job's events, or the command-line mode's lines), and
// the cancel flag is honoured before the query, after the download (the verified archive is
// kept), all through the unpacking and after the test; a cancel once the archive is verified
// also removes the staging folder. Gives the path of the installed "bin/java". A runtime of that major
// that is already installed is reported and returned without any request. The caller holds the
// data folder's lock: the staging folders that killed installations left are removed before the
// archive is unpacked.
Result<std::filesystem::path> install_java_runtime(const std::filesystem::path& data_dir, std::uint32_t major,
                                                   const std::atomic<bool>& cancel, const StatusReport& report);

// Unpacks a .tar.gz runtime archive into the target folder (created when missing). Folders and
// files are made below the target without ever following a link that is already there; entries
// of other kinds (devices, FIFOs) are not made, nor hard links; an entry whose name would leave
// the target fails with "Arşivde geçersiz yol", and so does a symbolic link whose target would.
// The cancel flag is looked at before each entry and between the pieces of a file, and ends the
// unpacking with "Java kurulumu iptal edildi.". The first failure ends the unpacking; what was
// written so far stays.
Status unpack_runtime_archive(const std::filesystem::path& archive_path, const std::filesystem::path& target,
                              const std::atomic<bool>& cancel);

// Unpacks a downloaded archive into the staging folder, tests the Java in it and renames the
// staging folder to `<runtimes>/<major>/<new uuid>`. Gives the path of the installed "bin/java".
// The archive's entries may not leave the staging folder, hard links are refused, and a
// symbolic link is recreated only when its target stays inside the staging folder; an unsafe
// entry fails with "Arşivde geçersiz yol". A cancel during the unpacking, or seen once the Java
// has been tested, fails with "Java kurulumu iptal edildi.". On failure the staging folder is
// left to the caller.
Result<std::filesystem::path> extract_java_runtime(const std::filesystem::path& archive,
                                                   const std::filesystem::path& staging,
                                                   const std::filesystem::path& runtimes, std::uint32_t major,
                                                   const std::atomic<bool>& cancel, const StatusReport& report);

}  // namespace zenvar
