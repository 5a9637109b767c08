/*
 * Sets up what the mod tests work on: projects answered by the fixture's test server, and managed
 * jars on disk. Digests are computed from the bytes given, so the served or written file matches
 * its record unless a test changes one of them. Writing a managed jar leaves the manifest alone; a
 * test collects the returned entries and writes it afterwards.
 */
#include "mods_fixture.h"

#include <nlohmann/json.hpp>

#include "foundation/digest.h"
#include "foundation/files.h"
#include "mods/mod_manifest_file.h"

namespace zenvar::testing {

std::string ModsFixture::manifest_text() const {
  auto text = read_file(manifest_path(game_dir()));
  return text ? *text : std::string("<none>");
}

// A required project is named without a version, so a test that resolves it has to serve that
// project as well.
void ModsFixture::serve_jar_project(const std::string& id, const std::string& slug, const std::string& version_id,
                                    const std::string& filename, const std::string& jar, const std::string& game_version,
                                    const std::vector<std::string>& required) {
  // Used both for the url in the version's JSON and for the download route, which must agree or
  // the jar is not found.
  const std::string url_path = "/data/" + id + "/versions/" + version_id + "/" + filename;
  nlohmann::json dependencies = nlohmann::json::array();
  for (const std::string& project : required) {
    dependencies.push_back({{"project_id", project}, {"version_id", nullptr}, {"dependency_type", "required"}});
  }
  // The extra braces around the file make a list of one object, and those around game_version a
  // list of one string.
  const nlohmann::json version = {
      {"id", version_id}, {"project_id", id}, {"version_number", "1.0.0"}, {"version_type", "release"},
      {"date_published", "2024-09-01T10:00:00Z"}, {"game_versions", {game_version}}, {"loaders", {"fabric"}},
      {"files", {{{"filename", filename}, {"url", "https://cdn.modrinth.com" + url_path}, {"size", jar.size()},
                  {"primary", true},
                  {"hashes", {{"sha1", hex_digest(DigestAlgorithm::Sha1, jar)},
                              {"sha512", hex_digest(DigestAlgorithm::Sha512, jar)}}}}}},
      {"dependencies", dependencies}, {"changelog", ""}};
  const nlohmann::json page = {{"id", id},         {"slug", slug},          {"title", slug},
                               {"project_type", "mod"}, {"client_side", "required"}, {"server_side", "optional"}};
  // Id and slug get the same answers, so a test may ask for the project by either.
  for (const std::string& name : {id, slug}) {
    server_.on("api.modrinth.com", "/v2/project/" + name, json_answer(page.dump()));
    server_.on("api.modrinth.com", "/v2/project/" + name + "/version", json_answer(nlohmann::json::array({version}).dump()));
  }
  // Asked for by its own id, the version comes as a bare object, not in a list as above.
  server_.on("api.modrinth.com", "/v2/version/" + version_id, json_answer(version.dump()));
  server_.on("cdn.modrinth.com", url_path, Answer{.body = jar});
}

// Order and duplicates are kept, so a test can compare the sequence as well as the contents.
std::vector<std::string> ids_of(const std::vector<InstalledModEntry>& entries) {
  std::vector<std::string> ids;
  for (const InstalledModEntry& entry : entries) ids.push_back(entry.project_id);
  return ids;
}

// Records only a SHA-512, and a fixed installation time so that entries compare equal from run to
// run.
InstalledModEntry write_managed_mod(const std::filesystem::path& game_dir, std::string project, std::string filename,
                                    const std::string& bytes, bool enabled, std::vector<std::string> requires_,
                                    bool user_selected) {
  InstalledModEntry entry{.project_id = std::move(project),
                          .version_id = "v1",
                          .filename = std::move(filename),
                          .sha512 = hex_digest(DigestAlgorithm::Sha512, bytes),
                          .sha1 = std::nullopt,
                          .installed_at = 1'700'000'000,
                          .user_selected = user_selected,
                          .enabled = enabled,
                          .requires_ = std::move(requires_),
                          .incompatible = {}};
  // The path depends on the entry's filename and enabled flag, so the entry is built first. A
  // failed write is reported, but the test goes on with the returned entry.
  EXPECT_TRUE(write_atomic(disabled_name(game_dir, entry), bytes));
  return entry;
}

}  // namespace zenvar::testing
