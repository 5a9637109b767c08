/*
 * Answers mod-loader requests from a folder of prebuilt files, the site, and from JSON and XML
 * documents composed here. serve_loader_services() registers the full set for
 * kFakeLoaderMinecraft, while serve_fabric_for() offers a single Fabric loader for another game
 * version, using the site's jars under new names. The public functions that read the site call
 * require_site() first, so a missing build gives one clear message. The lists, profiles and file
 * paths are built from the same kFake constants, which must match the names of the files in the
 * site.
 */
#include "fake_services/loader_services.h"

#include <zip.h>

#include <nlohmann/json.hpp>

#include "foundation/digest.h"
#include "foundation/files.h"

namespace zenvar::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSite = ZENVAR_FAKE_LOADER_SITE;
constexpr std::string_view kOptiFineMirror = "bmclapi2.bangbang93.com";
constexpr std::string_view kFabricMeta = "meta.fabricmc.net";
constexpr std::string_view kQuiltMeta = "meta.quiltmc.org";

Answer loader_json_answer(const nlohmann::json& document) {
  return Answer{.headers = {{"Content-Type", "application/json"}}, .body = document.dump()};
}

Status require_site() {
  std::error_code error;
  if (kSite.empty() || !fs::is_directory(kSite, error)) {
    return fail("fake services: the mod-loader files were not built (javac, jar and java are needed at build time)");
  }
  return {};
}

// Every file under site/hosts/<host>/…, at its path on that host.
Status serve_site_files(FakeHttpsServer& server) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(kSite / "hosts", error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file()) continue;
    const fs::path relative = it->path().lexically_relative(kSite / "hosts");
    // The first component is the host and the rest the path:
    // hosts/maven.fabricmc.net/net/fabricmc/a.jar is served by maven.fabricmc.net at
    // /net/fabricmc/a.jar.
    const std::string host = relative.begin()->string();
    const std::string path = "/" + relative.lexically_relative(host).generic_string();
    auto bytes = read_file(it->path());
    if (!bytes) return std::unexpected(bytes.error());
    serve_with_digest(server, host, path, std::move(*bytes));
  }
  // A walk that fails to open or to advance ends the loop just as a finished one does; this check
  // keeps a partial set of files from passing as success.
  if (error) return std::unexpected(Error::from_error_code(error));
  return {};
}

nlohmann::json loader_entry(std::string_view version, bool stable, std::string_view mc = kFakeLoaderMinecraft) {
  return {{"loader", {{"version", version}, {"stable", stable}, {"separator", "."}}},
          {"intermediary", {{"version", mc}, {"stable", true}}}};
}

// A loader profile as the meta services give it: the loader's jar without a digest (its ".sha1"
// companion gives one), the intermediary mappings with one.
nlohmann::json loader_profile(std::string_view artifact, std::string_view version, std::string_view main_class,
                              nlohmann::json libraries, std::string_view game = kFakeLoaderMinecraft) {
  const std::string mc(game);
  // With fabric-loader, 0.20.1 and game 1.20.1 the id is fabric-loader-0.20.1-1.20.1, while
  // inheritsFrom holds the bare 1.20.1, whose version file supplies the rest. The jvm list holds
  // one argument with spaces inside and at its end, so a client that splits or trims arguments
  // would change it.
  return {{"id", std::string(artifact) + "-" + std::string(version) + "-" + mc},
          {"inheritsFrom", mc},
          {"type", "release"},
          {"releaseTime", "2024-12-03T10:12:57+0000"},
          {"mainClass", main_class},
          {"arguments", {{"game", nlohmann::json::array()}, {"jvm", {"-DFabricMcEmu= net.minecraft.client.main.Main "}}}},
          {"libraries", std::move(libraries)}};
}

Result<std::string> intermediary_jar() {
  const std::string mc(kFakeLoaderMinecraft);
  return read_file(kSite / "hosts/maven.fabricmc.net/net/fabricmc/intermediary" / mc / ("intermediary-" + mc + ".jar"));
}

// The name follows `mc` but the digest follows the bytes, which lets serve_fabric_for() list the
// site's one jar under another game version.
nlohmann::json intermediary_library(std::string_view mc, const std::string& jar) {
  return nlohmann::json{{"name", "net.fabricmc:intermediary:" + std::string(mc)},
                        {"url", "https://maven.fabricmc.net/"},
                        {"sha1", hex_digest(DigestAlgorithm::Sha1, jar)}};
}

Status serve_fabric_family(FakeHttpsServer& server) {
  const std::string mc(kFakeLoaderMinecraft);
  auto jar = intermediary_jar();
  if (!jar) return std::unexpected(jar.error());
  const nlohmann::json intermediary = intermediary_library(mc, *jar);
  // An unstable beta comes first, so a client that takes the first entry without reading `stable`
  // misses kFakeFabricLoader. That version alone gets a profile route below.
  server.on(kFabricMeta, "/v2/versions/loader/" + mc,
            loader_json_answer({loader_entry("0.17.0-beta.1", false), loader_entry(kFakeFabricLoader, true),
                         loader_entry("0.16.9", true)}));
  server.on(kFabricMeta, "/v2/versions/loader/" + mc + "/" + std::string(kFakeFabricLoader) + "/profile/json",
            loader_json_answer(loader_profile(
                "fabric-loader", kFakeFabricLoader, "net.fabricmc.loader.impl.launch.knot.KnotClient",
                {{{"name", "net.fabricmc:fabric-loader:" + std::string(kFakeFabricLoader)},
                  {"url", "https://maven.fabricmc.net/"}},
                 intermediary})));
  // Here the flags run against the version names: the beta is marked stable and the two plain
  // versions are not. A client that trusts the flag picks the beta, for which no profile is
  // registered below.
  server.on(kQuiltMeta, "/v3/versions/loader/" + mc,
            loader_json_answer({loader_entry("0.28.0-beta.2", true), loader_entry("0.26.4", false),
                         loader_entry(kFakeQuiltLoader, false)}));
  server.on(kQuiltMeta, "/v3/versions/loader/" + mc + "/" + std::string(kFakeQuiltLoader) + "/profile/json",
            loader_json_answer(loader_profile(
                "quilt-loader", kFakeQuiltLoader, "org.quiltmc.loader.impl.launch.knot.KnotClient",
                {{{"name", "org.quiltmc:quilt-loader:" + std::string(kFakeQuiltLoader)},
                  {"url", "https://maven.quiltmc.org/repository/release/"}},
                 intermediary})));
  return {};
}

}  // namespace

// Only addresses and names change for the requested versions; the bytes stay those of the site.
// With loader 0.20.1, the jar of kFakeFabricLoader appears as
// /net/fabricmc/fabric-loader/0.20.1/fabric-loader-0.20.1.jar.
Status serve_fabric_for(FakeHttpsServer& server, std::string_view minecraft, std::string_view loader) {
  if (auto site = require_site(); !site) return site;
  const std::string mc(minecraft);
  const std::string version(loader);
  auto intermediary = intermediary_jar();
  if (!intermediary) return std::unexpected(intermediary.error());
  auto loader_jar = read_file(kSite / "hosts/maven.fabricmc.net/net/fabricmc/fabric-loader" /
                              std::string(kFakeFabricLoader) / ("fabric-loader-" + std::string(kFakeFabricLoader) + ".jar"));
  if (!loader_jar) return std::unexpected(loader_jar.error());
  // Hashes the jar, so it has to come before the bytes are moved into their route.
  const nlohmann::json intermediary_entry = intermediary_library(mc, *intermediary);
  serve_with_digest(server, "maven.fabricmc.net", "/net/fabricmc/intermediary/" + mc + "/intermediary-" + mc + ".jar",
                    std::move(*intermediary));
  serve_with_digest(server, "maven.fabricmc.net",
                    "/net/fabricmc/fabric-loader/" + version + "/fabric-loader-" + version + ".jar",
                    std::move(*loader_jar));
  // A single entry needs the explicit json::array: plain braces around one json value would bind
  // the parameter to that value, and the answer would be an object instead of a list.
  server.on(kFabricMeta, "/v2/versions/loader/" + mc, loader_json_answer(nlohmann::json::array({loader_entry(version, true, mc)})));
  server.on(kFabricMeta, "/v2/versions/loader/" + mc + "/" + version + "/profile/json",
            loader_json_answer(loader_profile("fabric-loader", version, "net.fabricmc.loader.impl.launch.knot.KnotClient",
                                              {{{"name", "net.fabricmc:fabric-loader:" + version},
                                                {"url", "https://maven.fabricmc.net/"}},
                                               intermediary_entry},
                                              mc)));
  return {};
}

namespace {

void serve_forge_lists(FakeHttpsServer& server) {
  const std::string mc(kFakeLoaderMinecraft);
  const std::string forge(kFakeForge);
  // Forge versions carry the game version in front, and the list mixes in a pre-release and
  // 1.21.3-53.0.1, so a client has to filter by that prefix.
  server.on("maven.minecraftforge.net", "/net/minecraftforge/forge/maven-metadata.xml",
            Answer{.headers = {{"Content-Type", "application/xml"}},
                   .body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<metadata><groupId>net.minecraftforge</groupId>"
                           "<artifactId>forge</artifactId><versioning><versions><version>" + mc + "-" + forge +
                           "</version><version>" + mc + "-54.0.12</version><version>" + mc +
                           "-54.2.0-pre1</version><version>1.21.3-53.0.1</version></versions></versioning></metadata>"});
  server.on("files.minecraftforge.net", "/net/minecraftforge/forge/promotions_slim.json",
            loader_json_answer({{"homepage", "https://files.minecraftforge.net/"},
                         {"promos", {{mc + "-latest", forge}, {mc + "-recommended", forge}}}}));
  // NeoForge numbers leave out the game's leading 1: 21.4.9 is for Minecraft 1.21.4 and 21.3.5 for
  // 1.21.3. A beta stands last, so taking the last entry does not give kFakeNeoForge.
  server.on("maven.neoforged.net", "/api/maven/versions/releases/net/neoforged/neoforge",
            loader_json_answer({{"isSnapshot", false},
                         {"versions", {"21.3.5", "21.4.9", std::string(kFakeNeoForge), "21.4.11-beta"}}}));
}

std::string optifine_file_name(std::string_view patch) {
  return "OptiFine_" + std::string(kFakeLoaderMinecraft) + "_" + std::string(kFakeOptiFineType) + "_" +
         std::string(patch) + ".jar";
}

void serve_optifine_list(FakeHttpsServer& server) {
  const nlohmann::json build = {{"mcversion", kFakeLoaderMinecraft},
                                {"type", kFakeOptiFineType},
                                {"patch", kFakeOptiFinePatch},
                                {"filename", optifine_file_name(kFakeOptiFinePatch)},
                                {"forge", "Forge N/A"}};
  // Differs from the build only in its patch and file name, and comes first in the answer.
  // serve_optifine_installer() registers a download for kFakeOptiFinePatch alone.
  const nlohmann::json preview = {{"mcversion", kFakeLoaderMinecraft},
                                  {"type", kFakeOptiFineType},
                                  {"patch", "J4_pre1"},
                                  {"filename", "preview_" + optifine_file_name("J4_pre1")},
                                  {"forge", "Forge N/A"}};
  server.on(kOptiFineMirror, "/optifine/" + std::string(kFakeLoaderMinecraft), loader_json_answer({preview, build}));
}

}  // namespace

Result<std::string> fake_loader_client_jar() {
  if (auto site = require_site(); !site) return std::unexpected(site.error());
  return read_file(kSite / "client/fake-game.jar");
}

void serve_with_digest(FakeHttpsServer& server, std::string_view host, std::string_view path, std::string bytes) {
  // Registered first because the next line moves the bytes away. The companion's body is the
  // digest alone, without a file name.
  server.on(host, std::string(path) + ".sha1", Answer{.body = hex_digest(DigestAlgorithm::Sha1, bytes)});
  server.on(host, path, Answer{.headers = {{"Content-Type", "application/java-archive"}}, .body = std::move(bytes)});
}

// Each word other than "neoforge" gets Forge's path. Forge repeats the game version in folder and
// file name, NeoForge has only its own version there.
std::string fake_installer_path(std::string_view loader_word) {
  const std::string mc(kFakeLoaderMinecraft);
  if (loader_word == "neoforge") {
    const std::string version(kFakeNeoForge);
    return "/releases/net/neoforged/neoforge/" + version + "/neoforge-" + version + "-installer.jar";
  }
  const std::string version = mc + "-" + std::string(kFakeForge);
  return "/net/minecraftforge/forge/" + version + "/forge-" + version + "-installer.jar";
}

Result<std::string> fake_installer_bytes(std::string_view loader_word) {
  if (auto site = require_site(); !site) return std::unexpected(site.error());
  // This jar lies outside the hosts folder, so serve_site_files() does not publish it; its address
  // depends on its digest.
  if (loader_word == "optifine") return read_file(kSite / "optifine" / optifine_file_name(kFakeOptiFinePatch));
  const std::string host = loader_word == "neoforge" ? "maven.neoforged.net" : "maven.minecraftforge.net";
  // The leading slash has to go: appending an absolute path with operator/ would discard kSite and
  // everything after it.
  return read_file(kSite / "hosts" / host / fake_installer_path(loader_word).substr(1));
}

void serve_optifine_installer(FakeHttpsServer& server, std::string bytes, std::string digest_in_address) {
  // An empty argument means the file's real SHA-1. A caller that passes another value gets an
  // address whose digest does not match the bytes.
  if (digest_in_address.empty()) digest_in_address = hex_digest(DigestAlgorithm::Sha1, bytes);
  const std::string build_path = "/optifine/" + std::string(kFakeLoaderMinecraft) + "/" +
                                 std::string(kFakeOptiFineType) + "/" + std::string(kFakeOptiFinePatch);
  const std::string file_path = "/download/" + digest_in_address + "/" + optifine_file_name(kFakeOptiFinePatch);
  // One hop within the mirror (a relative address), then the file's own address.
  server.on(kOptiFineMirror, build_path, redirect_to(302, build_path + "/file"));
  server.on(kOptiFineMirror, build_path + "/file",
            redirect_to(302, "https://" + std::string(kOptiFineFilesHost) + file_path));
  server.on(kOptiFineFilesHost, file_path,
            Answer{.headers = {{"Content-Type", "application/java-archive"}}, .body = std::move(bytes)});
}

Result<std::map<std::string, std::string>> read_zip_entries(const std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The zero tells libzip not to free the buffer: it still belongs to `bytes`, which must stay
  // unchanged until the archive is discarded.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source == nullptr ? nullptr : zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive == nullptr) {
    // An opened archive owns its source, but after a failed open the source is still the caller's
    // to free. The message is then copied before zip_error_fini() releases it.
    if (source != nullptr) zip_source_free(source);
    const std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return fail("fake services: not a zip archive: " + text);
  }
  std::map<std::string, std::string> entries;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t index = 0; index < count; ++index) {
    zip_stat_t stat;
    zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat);
    std::string content(static_cast<std::size_t>(stat.size), '\0');
    zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (entry != nullptr) {
      zip_fread(entry, content.data(), content.size());
      zip_fclose(entry);
    }
    // emplace() keeps the first of two entries with the same name. Folder entries are included,
    // with their trailing slash and empty content.
    entries.emplace(stat.name, std::move(content));
  }
  // Closes the archive without writing anything and frees its source with it.
  zip_discard(archive);
  return entries;
}

// Stops at the first failure and leaves the routes registered so far in place. The Forge and
// OptiFine lists return nothing to check, as they are composed from constants without reading a
// file.
Status serve_loader_services(FakeHttpsServer& server) {
  if (auto site = require_site(); !site) return site;
  if (auto served = serve_site_files(server); !served) return served;
  if (auto served = serve_fabric_family(server); !served) return served;
  serve_forge_lists(server);
  serve_optifine_list(server);
  auto optifine = fake_installer_bytes("optifine");
  if (!optifine) return std::unexpected(optifine.error());
  serve_optifine_installer(server, std::move(*optifine));
  return {};
}

}  // namespace zenvar::testing
