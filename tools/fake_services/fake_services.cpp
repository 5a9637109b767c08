/*
 * Sets up the offline mirror: start() finds a real Java and the prebuilt client jar, creates a
 * State on the heap and registers the routes of each service on that State's one HTTPS server. The
 * routes answer on the server's threads, while the FakeServices accessors read the same State from
 * the caller's side. The version list and the Java runtimes are composed here, with digests
 * computed from the bytes served; the other services come from functions that take the server.
 */
#include "fake_services/fake_services.h"

#include <atomic>
#include <exception>
#include <optional>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

#include "fake_game.h"
#include "fake_services/discover_services.h"
#include "fake_services/mod_sets.h"
#include "fake_services/community_services.h"
#include "fake_services/loader_services.h"
#include "fake_services/platform_services.h"
#include "foundation/digest.h"
#include "game/java_install.h"
#include "platform/system_info.h"
#include "support/test_images.h"
#include "synthetic_version.h"
#include "tar_gz.h"

namespace zenvar::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kManifestHost = "piston-meta.mojang.com";
constexpr std::string_view kManifestPath = "/mc/game/version_manifest_v2.json";
constexpr std::string_view kReleaseTime = "2024-12-03T10:12:57+00:00";
// The same moment as kReleaseTime, in the date form that HTTP headers use.
constexpr const char* kLastModified = "Tue, 03 Dec 2024 10:12:57 GMT";

std::string manifest_text(const SyntheticVersion& version) {
  const ManifestVersion entry = version.manifest_entry();
  // The inner braces around the one entry make "versions" a list of one object; with one pair
  // fewer, nlohmann::json would read the pairs as an object.
  const nlohmann::json manifest = {
      {"latest", {{"release", entry.id}, {"snapshot", entry.id}}},
      {"versions",
       {{{"id", entry.id},
         {"type", entry.type},
         {"url", entry.url},
         {"time", kReleaseTime},
         {"releaseTime", kReleaseTime},
         {"sha1", entry.sha1},
         {"complianceLevel", 1}}}},
  };
  return manifest.dump();
}

// The Java that a runtime's bin/java hands its runs to.
Result<fs::path> find_real_java(const fs::path& chosen) {
  std::error_code error;
  if (!chosen.empty()) {
    // A path the caller chose is not swapped for another: if it is no regular file, the search
    // ends here instead of falling back to the JDK.
    if (fs::is_regular_file(chosen, error)) return chosen;
    return fail("fake services: no Java at " + chosen.string());
  }
  // /usr/bin/javac is often a link, so it is resolved first: if it leads to
  // /usr/lib/jvm/jdk/bin/javac, the java taken is /usr/lib/jvm/jdk/bin/java.
  const fs::path javac = fs::canonical("/usr/bin/javac", error);
  if (!error) {
    const fs::path java = javac.parent_path() / "java";
    if (fs::is_regular_file(java, error)) return java;
  }
  return fail("fake services: no JDK found (javac and java are needed for the stand-in game)");
}

// Within single quotes the shell takes everything literally except a single quote, so each one
// closes the string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// What Temurin's java prints for "-version", on standard error like the real one.
std::string version_banner(std::uint32_t major) {
  const std::string version = major == 8 ? "1.8.0_432" : std::to_string(major) + ".0.5";
  return "openjdk version \"" + version + "\" 2024-10-15\n"
         "OpenJDK Runtime Environment Temurin (build " + version + "+11)\n"
         "OpenJDK 64-Bit Server VM Temurin (build " + version + "+11, mixed mode)\n";
}

// With ZENVAR_FAKE_JAVA_RUNS naming a file, every run adds its arguments to it as a line.
std::string java_script(std::uint32_t major, const fs::path& real_java) {
  // The run is logged before the version check, so probes with -version are recorded too. Only a
  // lone -version gets the banner; with further arguments it goes to the real Java. The banner
  // must end in a newline, or the closing BANNER would not stand on its own line. exec replaces
  // the shell, so the caller sees the real Java's exit status and signals.
  return "#!/bin/sh\n"
         "# A stand-in runtime: it answers -version as Java " + std::to_string(major) +
         " and runs everything else with a real Java.\n"
         "if [ -n \"${ZENVAR_FAKE_JAVA_RUNS:-}\" ]; then echo \"$*\" >> \"$ZENVAR_FAKE_JAVA_RUNS\"; fi\n"
         "if [ \"$#\" -eq 1 ] && [ \"$1\" = -version ]; then\n"
         "  cat >&2 <<'BANNER'\n" + version_banner(major) + "BANNER\n"
         "  exit 0\n"
         "fi\n"
         "exec " + shell_quoted(real_java.string()) + " \"$@\"\n";
}

// The archive's top folder, the API's release_name and the download path all use this name, so
// they agree: 17 gives jdk-17.0.5+11-jre.
std::string runtime_top(std::uint32_t major) {
  return major == 8 ? "jdk8u432-b06-jre" : "jdk-" + std::to_string(major) + ".0.5+11-jre";
}

// The shape of a Temurin JRE archive: one top folder holding bin/java.
std::string runtime_archive(std::uint32_t major, const fs::path& real_java) {
  const std::string top = runtime_top(major);
  return tar_gz({
      {top + "/", TarEntry::Kind::Folder, "", 0755},
      {top + "/bin/", TarEntry::Kind::Folder, "", 0755},
      {top + "/bin/java", TarEntry::Kind::File, java_script(major, real_java), 0755},
      {top + "/release", TarEntry::Kind::File, "JAVA_VERSION=\"" + std::to_string(major) + "\"\n", 0644},
  });
}

// The API's answer and GitHub's release link, which redirects to the asset host as GitHub does.
void serve_java(FakeHttpsServer& server, std::uint32_t major, const fs::path& real_java, const std::string& arch) {
  const std::string m = std::to_string(major);
  const std::string archive = runtime_archive(major, real_java);
  const std::string name = "OpenJDK" + m + "U-jre_" + arch + "_linux_hotspot.tar.gz";
  const std::string release_path = "/adoptium/temurin" + m + "-binaries/releases/download/" + runtime_top(major) + "/" + name;
  const std::string asset_path = "/github-production-release-asset/temurin" + m + "/" + name;
  const nlohmann::json answer = nlohmann::json::array({{
      {"binary",
       {{"architecture", arch},
        {"image_type", "jre"},
        {"jvm_impl", "hotspot"},
        {"os", "linux"},
        {"package",
         {{"checksum", hex_digest(DigestAlgorithm::Sha256, archive)},
          {"link", "https://github.com" + release_path},
          {"name", name},
          {"size", archive.size()}}}}},
      {"release_name", runtime_top(major)},
      {"vendor", "eclipse"},
      {"version", {{"major", major}}},
  }});
  // Without a query in the route, every query of the API address is answered.
  server.on("api.adoptium.net", "/v3/assets/latest/" + m + "/hotspot",
            Answer{.headers = {{"Content-Type", "application/json"}}, .body = answer.dump()});
  server.on("github.com", release_path, redirect_to(302, "https://objects.githubusercontent.com" + asset_path));
  server.on("objects.githubusercontent.com", asset_path,
            Answer{.headers = {{"Content-Type", "application/octet-stream"}}, .body = archive});
}

Answer forbidden() { return Answer{.status = 403, .headers = {{"Content-Type", "text/plain"}}, .body = "forbidden"}; }

std::string machine_architecture() {
  // Only the first name that the system reports counts, and an empty list falls back to x86_64.
  const std::vector<std::string> names = platform::system_info().arch_names;
  return adoptium_architecture(names.empty() ? std::string("x86_64") : names.front());
}

}  // namespace

// Lives on the heap behind FakeServices::state_, so `this` in the manifest route and the server
// references given to other services stay valid when a FakeServices is moved.
struct FakeServices::State {
  explicit State(FakeServicesOptions chosen) : options(std::move(chosen)) {}

  // The version list as Mojang serves it: with an ETag, and "not modified" to a client that
  // names it (the launcher asks again at every run).
  void serve_manifest(std::string text) {
    // The double quotes are part of an ETag, so they are part of the comparison below. The header
    // must equal the whole string: a weak tag or a list of tags gets the full answer and is not
    // counted.
    const std::string etag = "\"" + hex_digest(DigestAlgorithm::Sha1, text) + "\"";
    server.on(kManifestHost, kManifestPath, [this, etag, body = Body(std::move(text))](const RecordedRequest& request) {
      if (request.header("If-None-Match") == etag) {
        ++not_modified;
        return Answer{.status = 304, .headers = {{"ETag", etag}}};
      }
      return Answer{.headers = {{"Content-Type", "application/json"}, {"ETag", etag}, {"Last-Modified", kLastModified}},
                    .body = body};
    });
  }

  FakeServicesOptions options;
  // Raised by the manifest route on a server thread and read by downloads() on the caller's, hence
  // atomic. Being declared above the server, it also outlives those threads.
  std::atomic<std::size_t> not_modified = 0;
  // Both register routes on the server and must outlive its threads: they are made once the
  // server exists, and the server, declared last, ends first.
  std::optional<FakeAccountServices> accounts;
  std::optional<CommunityServices> community;
  FakeHttpsServer server;
};

Result<FakeServices> FakeServices::start(const fs::path& work_dir, FakeServicesOptions options) {
  std::error_code error;
  fs::create_directories(work_dir, error);
  if (error) return fail("fake services: cannot create " + work_dir.string(), Error::from_error_code(error));
  auto real_java = find_real_java(options.real_java);
  if (!real_java) return std::unexpected(real_java.error());
  // Stores the Java that was found, since serve_java() reads it from the options and the caller
  // may have left it empty. This has to happen before the options move into the State.
  options.real_java = *real_java;
  // The stand-in game built with the loader files, whose installers know its patched form.
  auto client_jar = fake_loader_client_jar();
  if (!client_jar) return std::unexpected(client_jar.error());
  // The kit's pieces throw when they cannot start; nothing of that leaves this function.
  try {
    auto state = std::make_unique<State>(std::move(options));
    const FakeServicesOptions& chosen = state->options;
    const SyntheticVersion version({.id = chosen.version_id,
                                    .libraries = chosen.libraries,
                                    .assets = chosen.assets,
                                    .min_asset_bytes = chosen.min_asset_bytes,
                                    .max_asset_bytes = chosen.max_asset_bytes,
                                    .client_jar = *client_jar,
                                    .arguments = nlohmann::json::parse(fake_game_arguments_json())});
    version.serve(state->server);
    if (!chosen.hold_assets_while.empty()) {
      state->server.hold_while("resources.download.minecraft.net", chosen.hold_assets_while);
    }
    if (chosen.refuse_version_list) {
      state->server.on(kManifestHost, kManifestPath, forbidden());
    } else {
      state->serve_manifest(manifest_text(version));
    }
    const std::string arch = machine_architecture();
    // A major outside java_majors gets no route here. With refuse_java, the listed ones answer 403
    // at the API address and no archive is built.
    for (const std::uint32_t major : chosen.java_majors) {
      if (chosen.refuse_java) {
        state->server.on("api.adoptium.net", "/v3/assets/latest/" + std::to_string(major) + "/hotspot", forbidden());
      } else {
        serve_java(state->server, major, chosen.real_java, arch);
      }
    }
    serve_mod_platforms(state->server, chosen.refuse_mod_files);
    serve_mod_sets(state->server, chosen.refuse_mod_files);
    serve_discover_services(state->server, chosen.refuse_mod_files);
    // The site's loader files fit one game version, so another version gets Fabric alone;
    // chosen.fabric_loader matters only in that second branch.
    if (chosen.version_id == kFakeLoaderMinecraft) {
      if (auto served = serve_loader_services(state->server); !served) return std::unexpected(served.error());
    } else if (auto served = serve_fabric_for(state->server, chosen.version_id, chosen.fabric_loader); !served) {
      return std::unexpected(served.error());
    }
    state->accounts.emplace(state->server, FakePlayer{.skin = encode_png(64, 64, PngPixels::Rgb8)});
    auto community = CommunityServices::start(state->server);
    if (!community) return std::unexpected(community.error());
    state->community.emplace(std::move(*community));
    return FakeServices(std::move(state));
  } catch (const std::exception& problem) {
    return fail("fake services: " + std::string(problem.what()));
  }
}

FakeServices::FakeServices(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because State is incomplete in the header, where unique_ptr could not delete it. A
// moved-from object has a null state_, which the accessors dereference unchecked, so it may only
// be destroyed or assigned to.
FakeServices::FakeServices(FakeServices&&) noexcept = default;
FakeServices& FakeServices::operator=(FakeServices&&) noexcept = default;
FakeServices::~FakeServices() = default;

std::string FakeServices::connect_to() const {
  std::string joined;
  for (const std::string& entry : state_->server.connect_to()) {
    if (!joined.empty()) joined += ',';
    joined += entry;
  }
  return joined;
}

// The references that these accessors return point into the State, so they end with this object or
// when another is move-assigned to it.
const fs::path& FakeServices::ca_file() const { return state_->server.ca_file(); }
// Needs no check for an empty optional: start() hands out a FakeServices only after both community
// and accounts are set.
std::string FakeServices::srv_nameserver() const { return state_->community->srv_nameserver(); }
const std::string& FakeServices::version_id() const { return state_->options.version_id; }
const std::vector<std::uint32_t>& FakeServices::java_majors() const { return state_->options.java_majors; }
std::size_t FakeServices::requests_served() const { return state_->server.requests().size(); }
// A revalidation answered 304 raises both numbers by one, so the difference stays put: 420 - 1 =
// 419 before it and 421 - 2 = 419 after.
std::size_t FakeServices::downloads() const { return requests_served() - state_->not_modified.load(); }
std::vector<RecordedRequest> FakeServices::requests() const { return state_->server.requests(); }
FakeHttpsServer& FakeServices::server() { return state_->server; }
FakeAccountServices& FakeServices::accounts() { return *state_->accounts; }

}  // namespace zenvar::testing
