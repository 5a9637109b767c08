#pragma once

// The mod-loader services of the offline mirror, on their real host names: Fabric's and Quilt's
// meta services and Maven repositories, Forge's and NeoForge's Maven repositories (version
// lists, promotions, installers, libraries, each file with its ".sha1" companion), and the
// OptiFine mirror with its build list and the redirect to the address that carries the
// installer's SHA-1. The files come from our own Java sources, built with javac and jar when the
// project is built (loaders/build_loader_site.cmake); every loader is offered for one game
// version, kFakeLoaderMinecraft.
//
//   FakeHttpsServer server;
//   if (auto served = serve_loader_services(server); !served) ...   // no JDK at build time
//   ... a launch of a Forge profile for 1.21.4 against the server ...

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "foundation/error.h"
#include "support/fake_https_server.h"

namespace zenvar::testing {

// The versions the mirror offers, and the default each list names.
inline constexpr std::string_view kFakeLoaderMinecraft = ZENVAR_FAKE_LOADER_MINECRAFT;
inline constexpr std::string_view kFakeFabricLoader = ZENVAR_FAKE_LOADER_FABRIC;
inline constexpr std::string_view kFakeQuiltLoader = ZENVAR_FAKE_LOADER_QUILT;
inline constexpr std::string_view kFakeForge = ZENVAR_FAKE_LOADER_FORGE;
inline constexpr std::string_view kFakeNeoForge = ZENVAR_FAKE_LOADER_NEOFORGE;
inline constexpr std::string_view kFakeOptiFineType = ZENVAR_FAKE_LOADER_OPTIFINE_TYPE;
inline constexpr std::string_view kFakeOptiFinePatch = ZENVAR_FAKE_LOADER_OPTIFINE_PATCH;
// The host the OptiFine mirror redirects downloads to.
inline constexpr std::string_view kOptiFineFilesHost = "optifine-files.example.net";

// The stand-in game's client jar that the loader files were built against (the Forge-family
// installers publish the digest of its patched form); fails when it was not built.
Result<std::string> fake_loader_client_jar();

// Adds every loader route to the server; fails when the loader files were not built.
Status serve_loader_services(FakeHttpsServer& server);

// Fabric alone for another game version, `loader` its one stable loader version, served from the
// same built files; fails when they were not built.
Status serve_fabric_for(FakeHttpsServer& server, std::string_view minecraft, std::string_view loader);

// Serves the bytes at an address's host and path, and their SHA-1 at the path + ".sha1".
void serve_with_digest(FakeHttpsServer& server, std::string_view host, std::string_view path, std::string bytes);

// The built files: the Forge or NeoForge installer ("forge", "neoforge"), the OptiFine installer
// ("optifine"), read whole.
Result<std::string> fake_installer_bytes(std::string_view loader_word);
// The address path of a Forge-family installer on its host.
std::string fake_installer_path(std::string_view loader_word);

// The entries of a zip archive, by name (to make installers wrong on purpose, and pack them again
// with make_zip).
Result<std::map<std::string, std::string>> read_zip_entries(const std::string& bytes);

// Serves an OptiFine installer for the mirror's build: the mirror's redirect then names these
// bytes' SHA-1 (or the given digest text, to test a mismatch).
void serve_optifine_installer(FakeHttpsServer& server, std::string bytes, std::string digest_in_address = {});

}  // namespace zenvar::testing
