/*
 * Serves made-up Modrinth and CurseForge projects from two tables, some of them with deliberately
 * faulty files or API answers. all_files() gives each table file an address and a seed; the record
 * builders compute digests from that size and seed, and the file routes send bytes made from the
 * same pair, so a file without a fault matches its record. A Fault then changes either the record
 * or the download. serve_mod_platforms() registers both platforms: most answers are fixed at that
 * point, while searches, categories and CurseForge file lists are computed per request. The tables
 * never change after their first use, which lets handlers keep references into them.
 */
#include "fake_services/platform_services.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/url.h"
#include "support/test_images.h"

namespace zenvar::testing {
namespace {

using nlohmann::json;

constexpr std::string_view kModrinthApi = "api.modrinth.com";
// Used both in the published file addresses and for the routes that answer them. CurseForge files
// have no such constant, since each table row names its own host.
constexpr std::string_view kModrinthCdn = "cdn.modrinth.com";
constexpr std::string_view kCurseForgeApi = "api.curseforge.com";

// What is wrong with a file of the hostile projects.
enum class Fault {
  // Record builders act on WrongDigest, UnsafeName, NoSha1 and NoUrl, and file_answer() acts on
  // ShortBody and RedirectAway. The Modrinth record doesn't look at NoSha1 or NoUrl; there the
  // entry's sha1 flag drops the digest instead.
  None,
  WrongDigest,   // its record's digests are another file's
  ShortBody,     // the server sends one byte less than the record's size
  RedirectAway,  // its address redirects to a host of neither platform
  UnsafeName,    // its record names it "../../<name>"
  NoSha1,        // its record offers no SHA-1 (CurseForge)
  NoUrl,         // its record has no download address (CurseForge)
};

// Rows are filled by position and may stop early: a row with just name and size is a primary file
// with both digests and no fault. The name is the key in all_files(), so it must differ from every
// other file name on both platforms.
struct ModrinthFileEntry {
  std::string name;
  std::uint64_t size = 0;
  // moss-tones-1.0 lists its non-primary preview file first, so a client that takes the first file
  // instead of the primary one gets the wrong download.
  bool primary = true;
  bool sha1 = true;  // false: the file offers only its SHA-512
  Fault fault = Fault::None;
};

struct ModrinthVersionEntry {
  std::string id;
  std::string number;
  std::string type;
  std::string date;
  std::vector<std::string> game_versions;
  std::vector<std::string> loaders;
  std::vector<ModrinthFileEntry> files;
  // Each pair names the exact version wanted, not just the project. The trailing underscore is
  // needed because "requires" is a keyword since C++20.
  std::vector<std::pair<std::string, std::string>> requires_;  // project and version ids
};

struct ModrinthProjectEntry {
  std::string id;
  std::string slug;
  std::string title;
  std::string type;
  std::string author;
  // Must not be empty and should end with the newest version: the search hit takes its
  // modification date from the last entry.
  std::vector<ModrinthVersionEntry> versions;
};

struct CurseForgeFileEntry {
  // Needs more than four digits, because curseforge_file_url() splits the number after the fourth
  // one.
  std::uint32_t id = 0;
  std::string name;
  std::string host;
  std::uint64_t size = 0;
  std::uint32_t release_type = 1;
  std::string date;
  // Game versions and loader names share this one list, as in the "gameVersions" field it becomes.
  // The file list's two filters both search it.
  std::vector<std::string> tags;
  // Project ids alone, unlike Modrinth's pairs: the record doesn't say which file of the required
  // project to take.
  std::vector<std::uint32_t> requires_;
  Fault fault = Fault::None;
};

struct CurseForgeProjectEntry {
  std::uint32_t id = 0;
  std::string name;
  // Decides which search finds the project, and is also the base of its category id.
  std::uint32_t class_id = 0;
  std::vector<CurseForgeFileEntry> files;
};

// Built on the first call and kept until the program ends, so references to its entries stay
// valid. Rows take seeds in table order: one inserted here changes the contents and digests of the
// files after it, including all CurseForge files.
const std::vector<ModrinthProjectEntry>& modrinth_projects() {
  static const std::vector<ModrinthProjectEntry> projects{
      {"LntrnLb1", "lantern-lib", "Lantern Lib", "mod", "ember-works",
       {{"LnLb120F", "1.0.0", "release", "2024-02-01T10:00:00Z", {"1.20.1"}, {"fabric", "quilt"},
         {{"lantern-lib-1.0.0.jar", 48'213}}, {}},
        {"LnLb121N", "1.1.0", "release", "2024-12-10T10:00:00Z", {"1.21.4"}, {"neoforge"},
         {{"lantern-lib-1.1.0-neoforge.jar", 51'007}}, {}}}},
      {"FrflyPt1", "firefly-paths", "Firefly Paths", "mod", "ember-works",
       {{"FfP120Fa", "2.0.0", "release", "2024-03-01T10:00:00Z", {"1.20.1"}, {"fabric"},
         {{"firefly-paths-2.0.0.jar", 131'072}}, {{"LntrnLb1", "LnLb120F"}}},
        {"FfP120Fb", "2.1.0-beta", "beta", "2024-05-01T10:00:00Z", {"1.20.1"}, {"fabric"},
         {{"firefly-paths-2.1.0-beta.jar", 133'120}}, {{"LntrnLb1", "LnLb120F"}}},
        {"FfP121Fo", "2.2.0", "release", "2024-12-20T10:00:00Z", {"1.21.4"}, {"forge"},
         {{"firefly-paths-2.2.0-forge.jar", 140'000}}, {}}}},
      {"MossTns1", "moss-tones", "Moss Tones", "resourcepack", "quiet-pixels",
       {{"MsT120v1", "1.0", "release", "2024-01-15T10:00:00Z", {"1.20.1"}, {"minecraft"},
         {{"moss-tones-1.0-preview.zip", 9'000, false}, {"moss-tones-1.0.zip", 200'001}}, {}},
        {"MsT121v1", "1.1", "release", "2024-12-01T10:00:00Z", {"1.21.4"}, {"minecraft"},
         {{"moss-tones-1.1.zip", 70'000, true, false}}, {}}}},
      {"DuskVl01", "dusk-veil", "Dusk Veil", "shader", "quiet-pixels",
       {{"DskV120a", "1.0", "release", "2024-04-01T10:00:00Z", {"1.20.1"}, {"iris", "optifine"},
         {{"dusk-veil-1.0.zip", 65'536}}, {}},
        {"DskV120s", "1.1", "beta", "2024-06-01T10:00:00Z", {"1.20.1"}, {"sodium"},
         {{"dusk-veil-1.1-sodium.zip", 66'000}}, {}}}},
      {"QrryTrl1", "quarry-trails", "Quarry Trails", "datapack", "stone-table",
       {{"QrT120v1", "1.0", "release", "2024-05-05T10:00:00Z", {"1.20.1"}, {"datapack"},
         {{"quarry-trails-1.0.zip", 12'345}}, {}},
        {"QrT121v1", "1.1-alpha", "alpha", "2025-01-02T10:00:00Z", {"1.21.4"}, {"datapack"},
         {{"quarry-trails-1.1-alpha.zip", 12'400}}, {}}}},
      {"BrknTns1", "broken-tones", "Broken Tones", "resourcepack", "quiet-pixels",
       {{"BrkSha01", "1.0", "release", "2024-07-01T10:00:00Z", {"1.20.1"}, {"minecraft"},
         {{"broken-tones-digest.zip", 4'000, true, true, Fault::WrongDigest}}, {}},
        {"BrkShr01", "1.1", "release", "2024-07-02T10:00:00Z", {"1.20.1"}, {"minecraft"},
         {{"broken-tones-short.zip", 4'001, true, true, Fault::ShortBody}}, {}},
        {"BrkRdr01", "1.2", "release", "2024-07-03T10:00:00Z", {"1.20.1"}, {"minecraft"},
         {{"broken-tones-away.zip", 4'002, true, true, Fault::RedirectAway}}, {}},
        {"BrkNam01", "1.3", "release", "2024-07-04T10:00:00Z", {"1.20.1"}, {"minecraft"},
         {{"broken-tones-name.zip", 4'003, true, true, Fault::UnsafeName}}, {}}}},
  };
  return projects;
}

// The file-list handlers keep references to these entries for as long as the server runs, so this
// must stay a static object and never be returned by value. Each project needs at least one file,
// the newest last, because its modification date comes from the last one.
const std::vector<CurseForgeProjectEntry>& curseforge_projects() {
  static const std::vector<CurseForgeProjectEntry> projects{
      {238001, "Lantern Lib", 6,
       {{4700001, "lantern-lib-cf-1.0.0.jar", "edge.forgecdn.net", 48'500, 1, "2024-02-01T10:00:00.000Z",
         {"1.20.1", "Fabric", "Quilt"}, {}},
        {4700002, "lantern-lib-cf-1.1.0.jar", "mediafilez.forgecdn.net", 52'000, 1, "2024-12-10T10:00:00.000Z",
         {"1.21.4", "NeoForge"}, {}}}},
      {238002, "Firefly Paths", 6,
       {{4700011, "firefly-paths-cf-2.0.0.jar", "edge.forgecdn.net", 131'500, 1, "2024-03-01T10:00:00.000Z",
         {"1.20.1", "Fabric"}, {238001}},
        {4700012, "firefly-paths-cf-2.1.0-beta.jar", "mediafilez.forgecdn.net", 133'500, 2,
         "2024-05-01T10:00:00.000Z", {"1.20.1", "Fabric"}, {238001}}}},
      {238010, "Moss Tones", 12,
       {{4700101, "moss-tones-cf-1.0.zip", "edge.forgecdn.net", 200'500, 1, "2024-01-15T10:00:00.000Z", {"1.20.1"}, {}}}},
      {238011, "Dusk Veil", 6552,
       {{4700111, "dusk-veil-cf-1.0.zip", "mediafilez.forgecdn.net", 65'600, 1, "2024-04-01T10:00:00.000Z",
         {"1.20.1"}, {}}}},
      {238012, "Quarry Trails", 6945,
       {{4700121, "quarry-trails-cf-1.0.zip", "edge.forgecdn.net", 12'500, 1, "2024-05-05T10:00:00.000Z",
         {"1.20.1"}, {}}}},
      {238090, "Broken Tones", 12,
       {{4700901, "broken-tones-cf-digest.zip", "edge.forgecdn.net", 4'100, 1, "2024-07-01T10:00:00.000Z", {"1.20.1"},
         {}, Fault::WrongDigest},
        {4700902, "broken-tones-cf-short.zip", "edge.forgecdn.net", 4'101, 1, "2024-07-02T10:00:00.000Z", {"1.20.1"},
         {}, Fault::ShortBody},
        {4700903, "broken-tones-cf-away.zip", "edge.forgecdn.net", 4'102, 1, "2024-07-03T10:00:00.000Z", {"1.20.1"},
         {}, Fault::RedirectAway},
        {4700904, "broken-tones-cf-name.zip", "edge.forgecdn.net", 4'103, 1, "2024-07-04T10:00:00.000Z", {"1.20.1"},
         {}, Fault::UnsafeName},
        {4700905, "broken-tones-cf-nosha.zip", "edge.forgecdn.net", 4'104, 1, "2024-07-05T10:00:00.000Z", {"1.20.1"},
         {}, Fault::NoSha1},
        {4700906, "broken-tones-cf-nourl.zip", "edge.forgecdn.net", 4'105, 1, "2024-07-06T10:00:00.000Z", {"1.20.1"},
         {}, Fault::NoUrl}}},
  };
  return projects;
}

// Uses the plain table name even for an UnsafeName file, so the address stays well formed and only
// the record's name field is hostile. LnLb120F gives the path
// /data/LntrnLb1/versions/LnLb120F/lantern-lib-1.0.0.jar.
std::string modrinth_file_url(const ModrinthProjectEntry& project, const ModrinthVersionEntry& version,
                              const ModrinthFileEntry& file) {
  return "https://" + std::string(kModrinthCdn) + "/data/" + project.id + "/versions/" + version.id + "/" + file.name;
}

std::string curseforge_file_url(const CurseForgeFileEntry& file) {
  // The id is split as text, which keeps leading zeros: 4700001 becomes /files/4700/001/ followed
  // by the name.
  const std::string id = std::to_string(file.id);
  return "https://" + file.host + "/files/" + id.substr(0, 4) + "/" + id.substr(4) + "/" + file.name;
}

// Every file of both platforms by name, each with a seed of its own.
const std::map<std::string, FakePlatformFile, std::less<>>& all_files() {
  static const std::map<std::string, FakePlatformFile, std::less<>> files = [] {
    std::map<std::string, FakePlatformFile, std::less<>> out;
    // Raised before each use: the 16 Modrinth files get 1701 to 1716 and the 13 CurseForge files
    // 1717 to 1729.
    std::uint64_t seed = 1700;
    for (const ModrinthProjectEntry& project : modrinth_projects()) {
      for (const ModrinthVersionEntry& version : project.versions) {
        for (const ModrinthFileEntry& file : version.files) {
          // emplace ignores a name that is already present. A repeated name would leave the second
          // entry with the first one's address, size and seed, which is why the CurseForge names
          // carry "cf".
          out.emplace(file.name, FakePlatformFile{file.name, modrinth_file_url(project, version, file), file.size, ++seed});
        }
      }
    }
    for (const CurseForgeProjectEntry& project : curseforge_projects()) {
      for (const CurseForgeFileEntry& file : project.files) {
        out.emplace(file.name, FakePlatformFile{file.name, curseforge_file_url(file), file.size, ++seed});
      }
    }
    return out;
  }();
  return files;
}

// The value is turned into text here, so an answer registered once keeps this body even if the
// JSON it came from changes later.
Answer json_answer(const json& value, int status = 200) {
  return Answer{.status = status, .headers = {{"Content-Type", "application/json"}}, .body = value.dump()};
}

// The name a file's record gives it.
std::string record_name(const std::string& name, Fault fault) {
  // The address and the key in all_files() keep the plain name, so the download itself works and
  // the client has nothing but the name to reject.
  return fault == Fault::UnsafeName ? "../../" + name : name;
}

// A file's digest as its record gives it: another file's for a wrong one.
std::string record_digest(std::string_view algorithm, const FakePlatformFile& file, Fault fault) {
  // broken-tones-digest.zip has seed 1713, so its record carries the digests for seed 2713. The
  // offset lies far outside the 29 seeds in use, so the result belongs to no served file. The size
  // stays right, which leaves the digest as the one thing that can reveal the fault.
  return pattern_digest(algorithm, file.size, fault == Fault::WrongDigest ? file.seed + 1000 : file.seed);
}

// What the file server answers for the file.
Answer file_answer(const FakePlatformFile& file, Fault fault) {
  if (fault == Fault::RedirectAway) return redirect_to(302, "https://example.com/" + file.name);
  // broken-tones-short.zip is recorded with 4001 bytes and sent with 4000. Its digests are those
  // of the full 4001 bytes, so they don't match either. A ShortBody file needs a size of at least
  // one, because the subtraction is unsigned.
  const std::uint64_t size = fault == Fault::ShortBody ? file.size - 1 : file.size;
  return Answer{.headers = {{"Content-Type", "application/octet-stream"}}, .body = Body::pattern(size, file.seed)};
}

// The answers of the hostile API addresses, in the order of HostileAnswer.
void serve_hostile_answers(FakeHttpsServer& server, std::string_view host, const std::array<std::string, 4>& paths) {
  // The Retry-After value is in seconds, so a client that honours it waits half a minute before
  // asking again.
  server.on(host, paths[0], Answer{.status = 429, .headers = {{"Retry-After", "30"}}, .body = "{}"});
  // A successful-looking answer that isn't JSON, like a maintenance page. Its text has a letter
  // outside ASCII.
  server.on(host, paths[1],
            Answer{.headers = {{"Content-Type", "text/html"}}, .body = "<html><body>Bakımdayız</body></html>"});
  // The header announces 4096 bytes over a body of 6, and those 6 are the start of an unfinished
  // JSON object, so the answer is wrong both as a transfer and as a document.
  server.on(host, paths[2], Answer{.headers = {{"Content-Length", "4096"}}, .body = R"({"id":)"});
  // 50 MiB, or 52,428,800 bytes, where a small record is expected: meant for a client's limit on
  // the size of API answers.
  server.on(host, paths[3], Answer{.body = Body::pattern(50ull << 20)});
}

std::vector<std::pair<std::string, std::string>> request_query(const RecordedRequest& request) {
  // The query is put behind a made-up address so that Url can split it. If that doesn't parse, the
  // list is empty, and each parameter then counts as absent and takes its default.
  const auto url = Url::parse("https://" + request.host + "/?" + request.query);
  return url ? url->query_pairs() : std::vector<std::pair<std::string, std::string>>{};
}

std::optional<std::string> query_value(const RecordedRequest& request, std::string_view name) {
  for (auto& [key, value] : request_query(request)) {
    // The first of several equal names wins. The value can be moved out because the list is a
    // temporary that ends with this loop, and a structured binding isn't moved on return without
    // being told.
    if (key == name) return std::move(value);
  }
  return std::nullopt;
}

std::uint64_t query_number(const RecordedRequest& request, std::string_view name, std::uint64_t fallback) {
  const auto value = query_value(request, name);
  // The empty check is needed because all_of is true for an empty string, on which stoull would
  // throw. Allowing digits alone also keeps out "-1", which stoull would accept and wrap to a huge
  // number.
  if (!value || value->empty() || !std::ranges::all_of(*value, [](char c) { return c >= '0' && c <= '9'; })) {
    return fallback;
  }
  return std::stoull(*value);
}

// Modrinth.

json modrinth_version_json(const ModrinthProjectEntry& project, const ModrinthVersionEntry& version) {
  json files = json::array();
  for (const ModrinthFileEntry& entry : version.files) {
    const FakePlatformFile& file = all_files().at(entry.name);
    // SHA-512 is always offered. Without the entry's sha1 flag the "sha1" key is left out
    // altogether rather than set to null, as for moss-tones-1.1.zip, so the client has to verify
    // with SHA-512.
    json hashes = {{"sha512", record_digest("sha512", file, entry.fault)}};
    if (entry.sha1) hashes["sha1"] = record_digest("sha1", file, entry.fault);
    files.push_back({{"filename", record_name(file.name, entry.fault)}, {"url", file.url}, {"size", file.size}, {"primary", entry.primary},
                     {"hashes", hashes}, {"file_type", nullptr}});
  }
  json dependencies = json::array();
  // Both ids are filled in: Firefly Paths 2.0.0 requires LntrnLb1 at exactly LnLb120F.
  for (const auto& [dependency_project, dependency_version] : version.requires_) {
    dependencies.push_back({{"project_id", dependency_project},
                            {"version_id", dependency_version},
                            {"file_name", nullptr},
                            {"dependency_type", "required"}});
  }
  return {{"id", version.id},
          {"project_id", project.id},
          {"name", project.title + " " + version.number},
          {"version_number", version.number},
          {"version_type", version.type},
          {"date_published", version.date},
          {"game_versions", version.game_versions},
          {"loaders", version.loaders},
          {"files", files},
          {"dependencies", dependencies},
          {"changelog", "Changes of " + project.title + " " + version.number + "."},
          {"downloads", 1200}};
}

// Gathers the game versions and loaders of all versions without repeats, in the order they first
// appear. Lantern Lib gives 1.20.1 and 1.21.4, with fabric, quilt and neoforge.
json modrinth_project_json(const ModrinthProjectEntry& project) {
  std::vector<std::string> versions;
  std::vector<std::string> game_versions;
  std::vector<std::string> loaders;
  for (const ModrinthVersionEntry& version : project.versions) {
    versions.push_back(version.id);
    for (const std::string& game : version.game_versions) {
      if (std::ranges::find(game_versions, game) == game_versions.end()) game_versions.push_back(game);
    }
    for (const std::string& loader : version.loaders) {
      if (std::ranges::find(loaders, loader) == loaders.end()) loaders.push_back(loader);
    }
  }
  return {{"id", project.id},
          {"slug", project.slug},
          {"title", project.title},
          {"description", project.title + ", a project of the offline mirror."},
          {"body", "# " + project.title + "\n\nMade up for tests."},
          {"project_type", project.type},
          {"client_side", "required"},
          {"server_side", "optional"},
          {"categories", json::array({"utility"})},
          {"game_versions", game_versions},
          {"loaders", loaders},
          {"versions", versions},
          {"downloads", 4200},
          {"icon_url", nullptr}};
}

// "versions" means something else here than on the project page: a search hit lists game versions
// under that key, the page lists version ids. The page is built first to reuse its list of
// distinct game versions.
json modrinth_hit_json(const ModrinthProjectEntry& project) {
  const json page = modrinth_project_json(project);
  return {{"project_id", project.id},
          {"slug", project.slug},
          {"title", project.title},
          {"author", project.author},
          {"project_type", project.type},
          {"downloads", 4200},
          {"follows", 120},
          {"date_modified", project.versions.back().date},
          {"categories", page["categories"]},
          {"versions", page["game_versions"]},
          {"icon_url", nullptr},
          {"description", project.title + ", a project of the offline mirror."}};
}

// The project type that the facets ask for ("mod" when they name none).
std::string facet_project_type(const RecordedRequest& request) {
  // The facets are a JSON array of arrays: [["project_type:shader"],["versions:1.20.1"]] gives
  // "shader". With exceptions turned off, malformed text yields a discarded value, which is not an
  // array and so falls through to "mod". Facets other than the project type don't narrow the
  // search.
  const auto facets = json::parse(query_value(request, "facets").value_or("[]"), nullptr, false);
  if (facets.is_array()) {
    for (const json& group : facets) {
      if (!group.is_array()) continue;
      for (const json& facet : group) {
        if (facet.is_string() && facet.get<std::string>().starts_with("project_type:")) {
          return facet.get<std::string>().substr(std::string_view("project_type:").size());
        }
      }
    }
  }
  return "mod";
}

}  // namespace

// Stands between two unnamed namespaces so that code outside this file can call it. The query text
// plays no part: the result is the projects of one type, in table order.
Answer modrinth_search(const RecordedRequest& request) {
  const std::string type = facet_project_type(request);
  const std::uint64_t offset = query_number(request, "offset", 0);
  const std::uint64_t limit = query_number(request, "limit", 10);
  json hits = json::array();
  std::uint64_t total = 0;
  for (const ModrinthProjectEntry& project : modrinth_projects()) {
    if (project.type != type) continue;
    // total counts the matching projects seen so far, so it is also this project's position. For
    // resource packs with offset 1 and limit 1, Moss Tones at 0 is skipped and Broken Tones at 1
    // is returned, while total_hits still becomes 2.
    if (total >= offset && total < offset + limit) hits.push_back(modrinth_hit_json(project));
    ++total;
  }
  return json_answer({{"hits", hits}, {"offset", offset}, {"limit", limit}, {"total_hits", total}});
}

namespace {

void serve_modrinth(FakeHttpsServer& server, bool refuse_files) {
  server.on(kModrinthApi, "/v2/search", modrinth_search);
  std::array<std::string, 4> hostile;
  // The position decides the answer: the project at index 0 gets the 429, 1 the HTML page, 2 the
  // cut-off JSON and 3 the oversized body. Reordering the ids swaps the cases.
  for (std::size_t i = 0; i < hostile.size(); ++i) hostile[i] = "/v2/project/" + std::string(kModrinthHostileProjects[i]);
  serve_hostile_answers(server, kModrinthApi, hostile);
  for (const ModrinthProjectEntry& project : modrinth_projects()) {
    json versions = json::array();
    for (const ModrinthVersionEntry& version : project.versions) {
      const json version_json = modrinth_version_json(project, version);
      versions.push_back(version_json);
      server.on(kModrinthApi, "/v2/version/" + version.id, json_answer(version_json));
      for (const ModrinthFileEntry& entry : version.files) {
        const FakePlatformFile& file = all_files().at(entry.name);
        // Refusal takes precedence over the file's own fault, so with it on even the redirecting
        // and shortened files answer the same error. The API routes are not affected.
        server.on(kModrinthCdn, Url::parse(file.url)->path(), refuse_files ? refused_mod_file() : file_answer(file, entry.fault));
      }
    }
    // The version and project records carry no author, so this list, with its single owner, is
    // where a client finds one outside a search.
    const json members = json::array(
        {{{"team_id", "team-" + project.id}, {"role", "Owner"}, {"user", {{"username", project.author}}}}});
    // Modrinth answers by id and by slug alike.
    for (const std::string& name : {project.id, project.slug}) {
      server.on(kModrinthApi, "/v2/project/" + name, json_answer(modrinth_project_json(project)));
      server.on(kModrinthApi, "/v2/project/" + name + "/members", json_answer(members));
      server.on(kModrinthApi, "/v2/project/" + name + "/version", json_answer(versions));
    }
  }
}

// CurseForge.

json curseforge_file_json(const CurseForgeProjectEntry& project, const CurseForgeFileEntry& entry) {
  const FakePlatformFile& file = all_files().at(entry.name);
  // The MD5 is computed from the file's own seed and is right even for WrongDigest, so a client
  // notices that fault only by checking SHA-1. For NoSha1 this is the one digest left.
  json hashes = json::array({{{"value", pattern_digest("md5", file.size, file.seed)}, {"algo", 2}}});
  if (entry.fault != Fault::NoSha1) hashes.push_back({{"value", record_digest("sha1", file, entry.fault)}, {"algo", 1}});
  json dependencies = json::array();
  for (const std::uint32_t required : entry.requires_) {
    dependencies.push_back({{"modId", required}, {"relationType", 3}});
  }
  // fileName goes through record_name() while displayName keeps the plain name. Both branches of
  // downloadUrl are wrapped in json to give the conditional one type; NoUrl then yields null
  // instead of leaving the key out.
  return {{"id", entry.id},
          {"gameId", 432},
          {"modId", project.id},
          {"isAvailable", true},
          {"displayName", project.name + " " + entry.name},
          {"fileName", record_name(entry.name, entry.fault)},
          {"releaseType", entry.release_type},
          {"fileStatus", 4},
          {"hashes", hashes},
          {"fileDate", entry.date},
          {"fileLength", entry.size},
          {"downloadCount", 800},
          {"downloadUrl", entry.fault == Fault::NoUrl ? json(nullptr) : json(file.url)},
          {"gameVersions", entry.tags},
          {"dependencies", dependencies}};
}

// CurseForge's slug of a project: its name in lower case, words joined by "-".
std::string curseforge_slug(std::string_view name) {
  std::string slug;
  // "Lantern Lib" becomes "lantern-lib". The cast to unsigned char is required because tolower is
  // undefined for negative char values.
  for (const char c : name) slug += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return slug;
}

// Every CurseForge project has a logo on CurseForge's picture host, served as a PNG.
std::string curseforge_logo_url(const CurseForgeProjectEntry& project) {
  // Both the project record and the logo route use this function, so the published address always
  // has a route: project 238001 is at /avatars/thumbnails/238001/logo.png.
  return "https://media.forgecdn.net/avatars/thumbnails/" + std::to_string(project.id) + "/logo.png";
}

json curseforge_project_json(const CurseForgeProjectEntry& project) {
  json latest = json::array();
  // Lists all files of the project, not a selection, so the faulty ones of Broken Tones show up
  // here and in search results too.
  for (const CurseForgeFileEntry& file : project.files) latest.push_back(curseforge_file_json(project, file));
  return {{"id", project.id},
          {"gameId", 432},
          {"name", project.name},
          {"slug", curseforge_slug(project.name)},
          {"summary", project.name + ", a project of the offline mirror."},
          {"classId", project.class_id},
          {"downloadCount", 4200},
          {"dateModified", project.files.back().date},
          {"authors", json::array({{{"name", "ember-works"}}})},
          {"categories", json::array({{{"id", project.class_id * 10 + 1}, {"name", "Utility"}}})},
          {"logo", {{"thumbnailUrl", curseforge_logo_url(project)}}},
          {"screenshots", json::array()},
          {"latestFiles", latest}};
}

// The project's files for the asked game version and loader, one page of them.
Answer curseforge_files_page(const CurseForgeProjectEntry& project, const RecordedRequest& request) {
  // Translates the loader number of the request into the name found among a file's tags.
  static const std::map<std::string, std::string, std::less<>> kLoaderTags{{"1", "Forge"}, {"4", "Fabric"}, {"5", "Quilt"}, {"6", "NeoForge"}};
  const auto game_version = query_value(request, "gameVersion");
  const auto loader = query_value(request, "modLoaderType");
  json matching = json::array();
  for (const CurseForgeFileEntry& file : project.files) {
    const auto tagged = [&](std::string_view tag) { return std::ranges::find(file.tags, tag) != file.tags.end(); };
    // Both filters must pass. For project 238001, game version 1.20.1 with loader 4 leaves just
    // file 4700001, which is tagged Fabric.
    if (game_version && !tagged(*game_version)) continue;
    // A loader number missing from the table doesn't filter at all. A known one drops files
    // without loader tags, so a resource pack's list comes back empty.
    if (loader && kLoaderTags.contains(*loader) && !tagged(kLoaderTags.at(*loader))) continue;
    matching.push_back(curseforge_file_json(project, file));
  }
  const std::uint64_t index = query_number(request, "index", 0);
  const std::uint64_t page_size = query_number(request, "pageSize", 50);
  json page = json::array();
  // An index past the end gives an empty page, while totalCount still reports the number of
  // matches, so a client can tell that it has read everything.
  for (std::uint64_t i = index; i < matching.size() && i < index + page_size; ++i) page.push_back(matching[i]);
  return json_answer({{"data", page},
                      {"pagination",
                       {{"index", index}, {"pageSize", page_size}, {"resultCount", page.size()}, {"totalCount", matching.size()}}}});
}

Answer curseforge_search(const RecordedRequest& request) {
  // A request without a class searches class 6, the one of the jar projects. Class 12 finds Moss
  // Tones and Broken Tones.
  const std::uint64_t class_id = query_number(request, "classId", 6);
  const std::uint64_t index = query_number(request, "index", 0);
  const std::uint64_t page_size = query_number(request, "pageSize", 50);
  json data = json::array();
  std::uint64_t total = 0;
  for (const CurseForgeProjectEntry& project : curseforge_projects()) {
    if (project.class_id != class_id) continue;
    // Counts and pages as modrinth_search() does: total is the project's position among the
    // matches and goes on rising past the page.
    if (total >= index && total < index + page_size) data.push_back(curseforge_project_json(project));
    ++total;
  }
  return json_answer({{"data", data},
                      {"pagination", {{"index", index}, {"pageSize", page_size}, {"resultCount", data.size()}, {"totalCount", total}}}});
}

Answer curseforge_categories(const RecordedRequest& request) {
  const std::uint64_t class_id = query_number(request, "classId", 6);
  // Built from the class asked for, whatever it is: class 6 gives 61 and 62. The first id follows
  // the same formula as in curseforge_project_json(), so each project falls under "Utility" and
  // none under "Decoration"; change both together.
  const json data = json::array({{{"id", class_id * 10 + 1}, {"gameId", 432}, {"classId", class_id}, {"name", "Utility"}},
                                 {{"id", class_id * 10 + 2}, {"gameId", 432}, {"classId", class_id}, {"name", "Decoration"}}});
  return json_answer({{"data", data}});
}

// Every API route answers only the accepted key.
FakeHttpsServer::Handler with_key_check(FakeHttpsServer::Handler handler) {
  // The handler is moved into the closure, which lives as long as the route. The key is compared
  // on each request, and a wrong one gets the 403 without the handler running.
  return [handler = std::move(handler)](const RecordedRequest& request) {
    if (request.header("x-api-key") != kFakeCurseForgeKey) {
      return json_answer({{"errorCode", 403}, {"errorMessage", "Forbidden"}}, 403);
    }
    return handler(request);
  };
}

// The path comes without a leading slash or version, as in "mods/search". Routes registered
// through here get the key check.
void serve_curseforge_api(FakeHttpsServer& server, std::string path, FakeHttpsServer::Handler handler) {
  server.on(kCurseForgeApi, "/v1/" + path, with_key_check(std::move(handler)));
}

void serve_curseforge_answer(FakeHttpsServer& server, std::string path, json answer) {
  // The closure owns the JSON, since the caller's value is usually a temporary that is gone when
  // the first request arrives.
  serve_curseforge_api(server, std::move(path), [answer = std::move(answer)](const RecordedRequest&) { return json_answer(answer); });
}

void serve_curseforge(FakeHttpsServer& server, bool refuse_files) {
  serve_curseforge_answer(server, "games/432", {{"data", {{"id", 432}, {"name", "Minecraft"}, {"slug", "minecraft"}}}});
  serve_curseforge_api(server, "mods/search", curseforge_search);
  serve_curseforge_api(server, "categories", curseforge_categories);
  std::array<std::string, 4> hostile;
  for (std::size_t i = 0; i < hostile.size(); ++i) hostile[i] = "/v1/mods/" + std::to_string(kCurseForgeHostileProjects[i]);
  // These go to the server directly and not through serve_curseforge_api(), so they answer with or
  // without the key.
  serve_hostile_answers(server, kCurseForgeApi, hostile);
  // Encoded once, before the loop; all projects share the same 64 by 64 picture under their own
  // addresses.
  const Answer logo{.headers = {{"Content-Type", "image/png"}}, .body = encode_png(64, 64, PngPixels::Rgb8)};
  for (const CurseForgeProjectEntry& project : curseforge_projects()) {
    server.on("media.forgecdn.net", Url::parse(curseforge_logo_url(project))->path(), logo);
    const std::string base = "mods/" + std::to_string(project.id);
    serve_curseforge_answer(server, base, {{"data", curseforge_project_json(project)}});
    serve_curseforge_answer(server, base + "/description", {{"data", "<p>" + project.name + " is made up for tests.</p>"}});
    serve_curseforge_api(server, base + "/files",
                         [&project](const RecordedRequest& request) { return curseforge_files_page(project, request); });
    for (const CurseForgeFileEntry& entry : project.files) {
      serve_curseforge_answer(server, base + "/files/" + std::to_string(entry.id), {{"data", curseforge_file_json(project, entry)}});
      const FakePlatformFile& file = all_files().at(entry.name);
      const auto url = Url::parse(file.url);
      // The host comes from the file's address because the table spreads the files over two
      // download hosts. These routes, like the logos, need no key.
      server.on(url->host(), url->path(), refuse_files ? refused_mod_file() : file_answer(file, entry.fault));
    }
  }
}

}  // namespace

// Takes the plain table name, also for a file whose record gives it an unsafe one, and returns a
// copy, or nothing for an unknown name. The copy has the true size and seed even when the served
// file is faulty.
std::optional<FakePlatformFile> fake_platform_file(std::string_view name) {
  const auto found = all_files().find(name);
  if (found == all_files().end()) return std::nullopt;
  return found->second;
}

// Shared with the mod sets, so that a refused file looks the same whichever table it comes from.
Answer refused_mod_file() {
  return Answer{.status = 500, .headers = {{"Content-Type", "text/plain"}}, .body = "internal error"};
}

// The flag goes to both platforms and touches file downloads alone: searches, project pages and
// version records still answer, so a client gets as far as the download before it fails.
void serve_mod_platforms(FakeHttpsServer& server, bool refuse_files) {
  serve_modrinth(server, refuse_files);
  serve_curseforge(server, refuse_files);
}

}  // namespace zenvar::testing
