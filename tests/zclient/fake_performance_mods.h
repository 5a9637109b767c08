#pragma once

// A Modrinth of our own for the client mod's performance mods and Iris: each mod project lists
// Fabric versions whose jars are real zip files with a fabric.mod.json, built when a test asks.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/fake_https_server.h"
#include "support/mod_jars.h"

namespace zenvar::testing {

struct FakeModVersion {
  std::string id;  // the Modrinth version id
  std::string version_number;
  std::string version_type = "release";
  std::string jar;  // the file's bytes; empty: the version has no jar file
  nlohmann::json dependencies = nlohmann::json::array();
};

// Serves project/<slug>/version for each slug (an empty list for a slug without versions),
// version/<id> for every version, and each jar on the CDN.
class FakePerformanceModrinth {
 public:
  explicit FakePerformanceModrinth(FakeHttpsServer& server) : server_(server) {}
  void set(const std::string& slug, std::vector<FakeModVersion> versions);
  // The six performance mods and Iris with one release each (Iris asking for Sodium 0.6.0).
  void serve_complete_set();

 private:
  FakeHttpsServer& server_;
};

}  // namespace zenvar::testing
