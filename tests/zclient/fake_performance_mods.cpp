/*
 * Registers canned answers on the fake HTTPS server so that a project's version list, each single
 * version and each jar download agree with one another. One set call turns plain FakeModVersion
 * values into all three kinds of answer, with sizes and hashes computed from the jar bytes
 * themselves. serve_complete_set is built from set calls, and a test can call set again for one
 * slug to change what that project publishes.
 */
#include "fake_performance_mods.h"

#include "foundation/digest.h"

namespace zenvar::testing {

void FakePerformanceModrinth::set(const std::string& slug, std::vector<FakeModVersion> versions) {
  nlohmann::json list = nlohmann::json::array();
  for (const FakeModVersion& v : versions) {
    nlohmann::json files = nlohmann::json::array();
    if (!v.jar.empty()) {
      // For slug sodium, version 0.6.0 and id SodiumV6 the path becomes
      // /data/sodium/versions/SodiumV6/sodium-0.6.0.jar. The url listed below is built from the
      // same path, so it leads to the answer registered here.
      const std::string file_name = slug + "-" + v.version_number + ".jar";
      const std::string path = "/data/" + slug + "/versions/" + v.id + "/" + file_name;
      server_.on("cdn.modrinth.com", path, Answer{.body = v.jar});
      files.push_back({{"filename", file_name},
                       {"url", "https://cdn.modrinth.com" + path},
                       {"size", v.jar.size()},
                       {"primary", true},
                       {"hashes", {{"sha1", hex_digest(DigestAlgorithm::Sha1, v.jar)},
                                   {"sha512", hex_digest(DigestAlgorithm::Sha512, v.jar)}}}});
    } else {
      // The version still lists a file, but a zip instead of a jar, and set registers no answer
      // for its url.
      files.push_back({{"filename", slug + ".zip"},
                       {"url", "https://cdn.modrinth.com/data/x.zip"},
                       {"size", 1},
                       {"hashes", {{"sha1", std::string(40, 'a')}}}});
    }
    nlohmann::json version{{"id", v.id},
                           {"project_id", slug},
                           {"version_number", v.version_number},
                           {"version_type", v.version_type},
                           {"date_published", "2026-01-01T00:00:00Z"},
                           {"game_versions", {"26.3"}},
                           {"loaders", {"fabric"}},
                           {"files", files},
                           {"dependencies", v.dependencies}};
    server_.on("api.modrinth.com", "/v2/version/" + v.id, Answer{.body = version.dump()});
    // The move comes last because the version's own answer is dumped from the same object.
    list.push_back(std::move(version));
  }
  server_.on("api.modrinth.com", "/v2/project/" + slug + "/version", Answer{.body = list.dump()});
}

void FakePerformanceModrinth::serve_complete_set() {
  for (const std::string slug : {"lithium", "ferrite-core", "immediatelyfast", "krypton", "badoptimizations"}) {
    set(slug, {FakeModVersion{.id = slug + "V1", .version_number = "1.0.0", .jar = fabric_mod_jar(slug, "1.0.0")}});
  }
  set("sodium", {FakeModVersion{.id = "SodiumV6", .version_number = "0.6.0", .jar = fabric_mod_jar("sodium", "0.6.0")}});
  set("iris",
      {FakeModVersion{.id = "IrisV18",
                      .version_number = "1.8.0",
                      .jar = fabric_mod_jar("iris", "1.8.0", {{"depends", {{"sodium", ">=0.6.0"}}}}),
                      .dependencies = {{{"project_id", "AANobbMI"}, {"dependency_type", "required"}}}}});
}

}  // namespace zenvar::testing
