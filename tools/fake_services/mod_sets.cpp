/*
 * Registers a fixed table of made-up Modrinth projects on the fake server: their project pages,
 * version lists, single versions and jar downloads. projects() is the source of everything.
 * files() derives from it one record per jar, with address, size and a seed of its own, and both
 * the JSON digests and the downloaded bytes come from that record, so they describe the same file.
 * Both tables are built on first use and stay unchanged afterwards. The two lookup functions read
 * the same records, so a caller can compare an installed file with what was served.
 */
#include "fake_services/mod_sets.h"

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/url.h"

namespace zenvar::testing {
namespace {

using nlohmann::json;

// The table fills this struct by position, so a new field belongs at the end or every row must
// change. The id needs at least four characters, because version_json() cuts the version number
// out of it.
struct SetVersion {
  std::string id;
  std::string type;
  std::string date;
  std::string game_version;
  std::string file;
  std::uint64_t size = 0;
  // Project ids, not version ids: the record leaves the version null, so the client has to choose
  // a version of the required project itself.
  std::vector<std::string> required_projects;
};

struct SetProject {
  std::string id;
  std::string slug;
  std::string title;
  std::vector<SetVersion> versions;
};

// projects() copies this string on its first call, so that call must come after this file's
// globals are initialised.
const std::string kPack(kPerformancePackGameVersion);

// File names must be unique across the table, because files() uses them as keys. A row inserted in
// the middle shifts the seeds of the rows after it, and with them their contents and digests.
const std::vector<SetProject>& projects() {
  static const std::vector<SetProject> all{
      {"GlwHud01", "glowworm-hud", "Glowworm HUD",
       {{"GlH120F1", "release", "2024-06-01T10:00:00Z", "1.20.1", "glowworm-hud-1.0.0.jar", 23'456, {"FrflyPt1"}}}},
      {"AANobbMI", "sodium", "Sodium",
       {{"SodR0611", "release", "2024-08-01T10:00:00Z", kPack, "sodium-fabric-0.6.1.jar", 1'024'133, {}},
        {"SodB0620", "beta", "2024-09-01T10:00:00Z", kPack, "sodium-fabric-0.6.2-beta.jar", 1'030'000, {}}}},
      {"gvQqBUqZ", "lithium", "Lithium",
       {{"LitR0141", "release", "2024-08-03T10:00:00Z", kPack, "lithium-fabric-0.14.1.jar", 734'002, {}}}},
      {"uXXizFIs", "ferritecore", "FerriteCore",
       {{"FerR7011", "release", "2024-07-20T10:00:00Z", kPack, "ferritecore-7.0.1-fabric.jar", 121'552, {}}}},
      {"YL57xq9U", "iris", "Iris Shaders",
       {{"IriR1811", "release", "2024-08-10T10:00:00Z", kPack, "iris-fabric-1.8.1.jar", 2'211'001, {"AANobbMI"}}}},
      {"5ZwdcRci", "immediatelyfast", "ImmediatelyFast",
       {{"ImfR1211", "release", "2024-08-11T10:00:00Z", kPack, "ImmediatelyFast-Fabric-1.2.21.jar", 301'777, {}}}},
      {"NNAgCjsB", "entityculling", "Entity Culling",
       {{"EncR1611", "release", "2024-08-12T10:00:00Z", kPack, "entityculling-fabric-1.6.6.jar", 98'303, {}}}},
      {"mOgUt4GM", "modmenu", "Mod Menu",
       {{"MmnR1111", "release", "2024-08-13T10:00:00Z", kPack, "modmenu-11.0.2.jar", 612'000, {}}}},
      {"w7ThoJFB", "zoomify", "Zoomify",
       {{"ZomR2141", "release", "2024-08-14T10:00:00Z", kPack, "zoomify-2.14.1.jar", 411'222, {"CfgKit01"}}}},
      {"CfgKit01", "config-kit", "Config Kit",
       {{"CfkR3111", "release", "2024-08-02T10:00:00Z", kPack, "config-kit-3.1.1.jar", 88'888, {}}}},
      {"1IjD5062", "continuity", "Continuity",
       {{"CntR3011", "release", "2024-08-15T10:00:00Z", kPack, "continuity-3.0.1.jar", 177'003, {}}}},
  };
  return all;
}

const std::map<std::string, FakePlatformFile, std::less<>>& files() {
  static const std::map<std::string, FakePlatformFile, std::less<>> all = [] {
    std::map<std::string, FakePlatformFile, std::less<>> out;
    std::uint64_t seed = 9100;
    for (const SetProject& project : projects()) {
      for (const SetVersion& version : project.versions) {
        const std::string url = "https://cdn.modrinth.com/data/" + project.id + "/versions/" + version.id + "/" + version.file;
        // The seed is raised before use, so glowworm-hud gets 9101, the sodium release 9102 and
        // its beta 9103. emplace would keep the first of two equal names.
        out.emplace(version.file, FakePlatformFile{version.file, url, version.size, ++seed});
      }
    }
    return out;
  }();
  return all;
}

json version_json(const SetProject& project, const SetVersion& version) {
  const FakePlatformFile& file = files().at(version.file);
  json dependencies = json::array();
  for (const std::string& required : version.required_projects) {
    dependencies.push_back({{"project_id", required}, {"version_id", nullptr}, {"file_name", nullptr}, {"dependency_type", "required"}});
  }
  // The version number is the id without its first four characters: "SodR0611" gives "0611". The
  // single-element braces around the game version and the loader become JSON arrays, not plain
  // strings.
  return {{"id", version.id},
          {"project_id", project.id},
          {"name", project.title},
          {"version_number", version.id.substr(4)},
          {"version_type", version.type},
          {"date_published", version.date},
          {"game_versions", {version.game_version}},
          {"loaders", {"fabric"}},
          {"files",
           {{{"filename", file.name},
             {"url", file.url},
             {"size", file.size},
             {"primary", true},
             {"hashes", {{"sha1", file.sha1()}, {"sha512", file.sha512()}}}}}},
          {"dependencies", dependencies},
          {"changelog", ""}};
}

Answer json_of(const json& value) {
  return Answer{.status = 200, .headers = {{"Content-Type", "application/json"}}, .body = value.dump()};
}

}  // namespace

// The map's std::less<> lets find() take the string_view without building a std::string first.
std::optional<FakePlatformFile> fake_mod_set_file(std::string_view name) {
  const auto found = files().find(name);
  if (found == files().end()) return std::nullopt;
  return found->second;
}

// at() throws std::out_of_range when a name here no longer matches the table, so a renamed jar
// must be changed in both places.
std::vector<FakePlatformFile> default_pack_files() {
  return {files().at("ferritecore-7.0.1-fabric.jar"), files().at("lithium-fabric-0.14.1.jar"),
          files().at("sodium-fabric-0.6.1.jar")};
}

void serve_mod_sets(FakeHttpsServer& server, bool refuse_files) {
  for (const SetProject& project : projects()) {
    json versions = json::array();
    for (const SetVersion& version : project.versions) {
      const json one = version_json(project, version);
      versions.push_back(one);
      server.on("api.modrinth.com", "/v2/version/" + version.id, json_of(one));
      const FakePlatformFile& file = files().at(version.file);
      // The route is taken from the address that the version record publishes, so the two can't
      // drift apart. Refusing replaces the download alone; the API records keep announcing the
      // file with its true size and digests.
      server.on("cdn.modrinth.com", Url::parse(file.url)->path(),
                refuse_files ? refused_mod_file()
                             : Answer{.headers = {{"Content-Type", "application/octet-stream"}},
                                      .body = Body::pattern(file.size, file.seed)});
    }
    const json page = {{"id", project.id},           {"slug", project.slug},        {"title", project.title},
                       {"project_type", "mod"},      {"client_side", "required"},   {"server_side", "optional"}};
    // The client may ask by id or by slug, so both names get the same page and version list.
    for (const std::string& name : {project.id, project.slug}) {
      server.on("api.modrinth.com", "/v2/project/" + name, json_of(page));
      server.on("api.modrinth.com", "/v2/project/" + name + "/version", json_of(versions));
    }
  }
}

}  // namespace zenvar::testing
