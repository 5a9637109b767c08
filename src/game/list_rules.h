#pragma once

// Small rules that other parts of the launcher run over lists they have already read or
// fetched: the order of Modrinth versions, the CurseForge files and content versions that fit a
// profile, the mods that one removal takes away, the server-list entry of an address, and the
// OptiFine builds of a game version. Each is pure: no file or network work, no error, and a
// kept record is never changed. A list handed in is consumed.

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/installation_records.h"
#include "records/mod_manifest.h"
#include "records/profile.h"
#include "records/server_records.h"
#include "records/services/curseforge.h"
#include "records/services/fabric_meta.h"
#include "records/services/modrinth.h"

namespace zenvar {

// The kind of a content pack (a project that is not a mod).
enum class ContentKind : std::uint8_t { ResourcePack, Shader, DataPack };

// Release, then beta, then alpha, then every other type (the words compared exactly); newest
// first within a type, by the publication texts compared byte by byte. Stable.
void sort_versions_by_type(std::vector<ModrinthVersion>& versions);

// The names by which CurseForge marks a mod file for the loader: Quilt also takes Fabric's
// files. Loaders that take no CurseForge mods (Vanilla, OptiFine) have none.
std::span<const std::string_view> curseforge_loader_names(Loader loader);

// The available files of the project that list the game version exactly and, when loader names
// are given, one of them (ASCII letters compared without case), in input order.
std::vector<CfFile> filter_curseforge_files(std::vector<CfFile> files, std::uint32_t project_id,
                                            std::string_view game_version,
                                            std::span<const std::string_view> loader_names);

// The entries that removing the target takes away, in manifest order: the target itself and
// every automatically installed mod that the target needs (`needed_by_target`, the target
// included, followed through `requires`) and no other kept mod needs (`still_needed`). A mod
// that the user chose is never taken away with another.
std::vector<InstalledModEntry> select_removal_entries(std::vector<InstalledModEntry> entries,
                                                      std::string_view target,
                                                      const std::set<std::string>& needed_by_target,
                                                      const std::set<std::string>& still_needed);

// A server address as the game reports it: the host and, when the text after the last colon
// reads as a port, that port.
struct ServerAddress {
  std::string host;
  std::optional<std::uint16_t> port;

  friend bool operator==(const ServerAddress&, const ServerAddress&) = default;
};

// Splits at the last colon; the part after it is a port when it is a decimal number from 0 to
// 65535 (a leading "+" allowed), else there is no port. A text without a colon, or with a
// second one (an IPv6 literal without brackets), is all host; a bracketed IPv6 literal is the
// host without its brackets, with the port that may follow "]:".
ServerAddress split_server_address(std::string_view address);

inline constexpr std::uint16_t kDefaultServerPort = 25565;

// The first server whose address equals the host (ASCII letters compared without case) and,
// when a port is given, whose port (25565 when it names none) equals it.
std::optional<Server> find_server_by_address(std::vector<Server> servers, std::string_view host,
                                             std::optional<std::uint16_t> port);

// Whether a content version's loaders fit the kind: a resource pack fits any, a shader pack
// needs "iris", "canvas", "vanilla" or "optifine", a data pack "datapack" (exact words).
bool content_loaders_match(ContentKind kind, std::span<const std::string> loaders);

// The versions that list the game version exactly and whose loaders fit the kind, in input order.
std::vector<ModrinthVersion> filter_content_versions(std::vector<ModrinthVersion> versions,
                                                     std::string_view game_version, ContentKind kind);

// The mirror's builds as loader versions "<type>+<patch>", in the mirror's order; a file name
// beginning with "preview_" marks a build unstable; an entry whose id is not a valid OptiFine
// build id is dropped without a word.
std::vector<LoaderVersion> collect_optifine_builds(std::vector<PatchEntry> entries);

}  // namespace zenvar
