#pragma once

// A made-up game version for tests and benchmarks: a version document with libraries (some with
// native archives, some for other systems), a client jar, an asset index and its objects, each
// file with its real SHA-1. It can be written straight into a data folder (an installed version)
// or served from the loopback HTTPS server (a version to install).

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/services/version_manifest.h"
#include "support/fake_https_server.h"

namespace zenvar::testing {

struct SyntheticVersionOptions {
  std::string id = "1.20.1";
  int libraries = 3;         // ordinary libraries for every system
  int native_libraries = 1;  // libraries with a natives-linux archive (and a Windows one)
  int windows_only_libraries = 1;
  int assets = 30;
  std::size_t min_asset_bytes = 1;
  std::size_t max_asset_bytes = 64;
  // The client jar's bytes (a generated stand-in when absent) and the version file's arguments.
  std::optional<std::string> client_jar;
  nlohmann::json arguments = nlohmann::json::object();
};

class SyntheticVersion {
 public:
  explicit SyntheticVersion(SyntheticVersionOptions options = {});

  const std::string& id() const { return options_.id; }
  // The version document's text and the manifest entry that names it.
  const std::string& document_text() const { return document_text_; }
  const nlohmann::json& document() const { return document_; }
  ManifestVersion manifest_entry() const;

  // Every file with its path relative to the data folder and its content.
  const std::map<std::string, std::string>& files() const { return files_; }
  // Files that the rules of this system take (what an installation lists), without the natives
  // of other systems.
  void write_installed(const std::filesystem::path& data_dir) const;
  // Routes for every downloadable file on the real hosts (version document on
  // piston-meta.mojang.com, jar and libraries on their hosts, assets on
  // resources.download.minecraft.net).
  void serve(FakeHttpsServer& server) const;

  // The relative path of an installed library, of an asset object.
  std::string library_path(int index) const;
  std::string asset_path(int index) const;

 private:
  void add_file(const std::string& relative, std::string content, const std::string& url);

  SyntheticVersionOptions options_;
  nlohmann::json document_;
  std::string document_text_;
  std::map<std::string, std::string> files_;                         // relative path → content
  std::vector<std::pair<std::string, std::string>> routes_;          // url → relative path
  std::vector<std::string> asset_hashes_;
};

// A zip archive (built with libzip) holding the given entries.
std::string make_zip(const std::map<std::string, std::string>& entries);

}  // namespace zenvar::testing
