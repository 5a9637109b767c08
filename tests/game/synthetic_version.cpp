/*
 * Builds a small made-up game version in memory: version JSON, client jar, libraries, asset index
 * and assets, with hashes and sizes computed from the real bytes. The constructor does the work,
 * and add_file records each file by path with its bytes and by URL with its path. write_installed
 * puts those bytes on disk and serve answers the URLs with them, so an installed copy and a
 * downloaded one agree. Contents must be final before they are hashed, because the hashes go into
 * the asset index, the version JSON and the manifest entry in turn.
 */
#include "synthetic_version.h"

#include <zip.h>

#include <random>
#include <stdexcept>

#include "foundation/digest.h"
#include "foundation/files.h"
#include "foundation/url.h"

namespace zenvar::testing {
namespace {

std::string sha1(const std::string& content) { return hex_digest(DigestAlgorithm::Sha1, content); }

nlohmann::json artifact(const std::string& path, const std::string& content, const std::string& url) {
  return {{"path", path}, {"sha1", sha1(content)}, {"size", content.size()}, {"url", url}};
}

}  // namespace

// Writes the archive into a growable memory source, so no temporary file is needed. A name that
// ends in a slash becomes a directory and its content is ignored.
std::string make_zip(const std::map<std::string, std::string>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open_from_source");
  // zip_close gives up the archive's reference to the source. This extra one keeps the finished
  // bytes readable afterwards and is released by zip_source_free at the end.
  zip_source_keep(source);
  for (const auto& [name, content] : entries) {
    if (name.ends_with('/')) {
      zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    // The 0 leaves the buffer with the caller. libzip reads it only in zip_close, so entries must
    // stay alive and unchanged until then.
    zip_source_t* data = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8) < 0) throw std::runtime_error("zip_file_add");
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close");
  zip_source_open(source);
  zip_source_seek(source, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(source);
  zip_source_seek(source, 0, SEEK_SET);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  zip_source_read(source, bytes.data(), static_cast<zip_uint64_t>(size));
  zip_source_close(source);
  zip_source_free(source);
  return bytes;
}

SyntheticVersion::SyntheticVersion(SyntheticVersionOptions options) : options_(std::move(options)) {
  // The constant seed makes the filler letters repeat from run to run. All contents draw from this
  // one generator, so one more library changes the letters of everything built after it.
  std::mt19937_64 random(1234);
  // Starts with the label and pads with letters up to size: "library 0" and 200 give 9 + 191
  // bytes. A label longer than size is kept whole. Different labels keep the contents, and so
  // their hashes, apart.
  auto content = [&](std::string_view label, std::size_t size) {
    std::string bytes(label);
    while (bytes.size() < size) bytes.push_back(static_cast<char>('a' + random() % 26));
    return bytes;
  };
  const std::string& id = options_.id;
  nlohmann::json libraries = nlohmann::json::array();
  for (int i = 0; i < options_.libraries; ++i) {
    const std::string path = "org/example/lib" + std::to_string(i) + "/1.0/lib" + std::to_string(i) + "-1.0.jar";
    const std::string url = "https://libraries.minecraft.net/" + path;
    std::string jar = content("library " + std::to_string(i), 200);
    // The artifact entry hashes the jar here, before add_file below moves its bytes away.
    libraries.push_back({{"name", "org.example:lib" + std::to_string(i) + ":1.0"},
                         {"downloads", {{"artifact", artifact(path, jar, url)}}}});
    add_file("minecraft/libraries/" + path, std::move(jar), url);
  }
  for (int i = 0; i < options_.native_libraries; ++i) {
    const std::string base = "org/example/native" + std::to_string(i) + "/1.0/native" + std::to_string(i) + "-1.0";
    const std::string jar_path = base + ".jar";
    const std::string linux_path = base + "-natives-linux.jar";
    const std::string windows_path = base + "-natives-windows.jar";
    std::string jar = content("native api " + std::to_string(i), 150);
    // Holds META-INF entries so that the exclude rule in the library's JSON has something to leave
    // out.
    std::string linux_natives =
        make_zip({{"META-INF/", ""}, {"META-INF/MANIFEST.MF", "x"}, {"libnative" + std::to_string(i) + ".so", "elf"}});
    std::string windows_natives = make_zip({{"native" + std::to_string(i) + ".dll", "pe"}});
    const std::string host = "https://libraries.minecraft.net/";
    libraries.push_back({{"name", "org.example:native" + std::to_string(i) + ":1.0"},
                         {"downloads",
                          {{"artifact", artifact(jar_path, jar, host + jar_path)},
                           {"classifiers",
                            {{"natives-linux", artifact(linux_path, linux_natives, host + linux_path)},
                             {"natives-windows", artifact(windows_path, windows_natives, host + windows_path)}}}}},
                         {"natives", {{"linux", "natives-linux"}, {"windows", "natives-windows"}}},
                         {"extract", {{"exclude", {"META-INF/"}}}}});
    add_file("minecraft/libraries/" + jar_path, std::move(jar), host + jar_path);
    // The Windows archive is described in the JSON but gets no file and no route, so only the
    // Linux one can be installed or served.
    add_file("minecraft/libraries/" + linux_path, std::move(linux_natives), host + linux_path);
  }
  // These libraries are allowed on Windows alone and have no file or route either; code that
  // ignores the rules will look for a jar that does not exist.
  for (int i = 0; i < options_.windows_only_libraries; ++i) {
    const std::string path = "org/example/win" + std::to_string(i) + "/1.0/win" + std::to_string(i) + "-1.0.jar";
    libraries.push_back({{"name", "org.example:win" + std::to_string(i) + ":1.0"},
                         {"downloads", {{"artifact", artifact(path, "windows only", "https://libraries.minecraft.net/" + path)}}},
                         {"rules", {{{"action", "allow"}, {"os", {{"name", "windows"}}}}}}});
  }

  nlohmann::json objects = nlohmann::json::object();
  // Both bounds are included, and the minimum must not exceed the maximum.
  std::uniform_int_distribution<std::size_t> sizes(options_.min_asset_bytes, options_.max_asset_bytes);
  for (int i = 0; i < options_.assets; ++i) {
    std::string bytes = content("asset " + std::to_string(i) + " ", sizes(random));
    const std::string hash = sha1(bytes);
    objects["minecraft/asset" + std::to_string(i)] = {{"hash", hash}, {"size", bytes.size()}};
    // Kept in creation order, so that asset_path can find an asset by its number.
    asset_hashes_.push_back(hash);
    add_file("minecraft/assets/objects/" + hash.substr(0, 2) + "/" + hash, std::move(bytes),
             "https://resources.download.minecraft.net/" + hash.substr(0, 2) + "/" + hash);
  }
  const std::string index_text = nlohmann::json({{"objects", objects}}).dump();
  const std::string index_id = "5";
  const std::string index_url = "https://piston-meta.mojang.com/v1/packages/" + sha1(index_text) + "/5.json";
  add_file("minecraft/assets/indexes/5.json", index_text, index_url);

  std::string client = options_.client_jar ? *options_.client_jar : content("client jar", 500);
  const std::string client_url = "https://piston-data.mojang.com/v1/objects/" + sha1(client) + "/client.jar";
  document_ = {{"id", id},
               {"type", "release"},
               {"mainClass", "net.minecraft.client.main.Main"},
               {"javaVersion", {{"majorVersion", 17}}},
               {"assetIndex",
                {{"id", index_id}, {"sha1", sha1(index_text)}, {"size", index_text.size()}, {"url", index_url}}},
               {"downloads", {{"client", {{"sha1", sha1(client)}, {"size", client.size()}, {"url", client_url}}}}},
               {"libraries", libraries}};
  if (!options_.arguments.empty()) document_["arguments"] = options_.arguments;
  add_file("minecraft/versions/" + id + "/" + id + ".jar", std::move(client), client_url);
  // The text must be set before manifest_entry is called on the next line, which hashes it for the
  // URL. Later changes to document_ would not reach the text or the hash.
  document_text_ = document_.dump(2);
  add_file("minecraft/versions/" + id + "/" + id + ".json", document_text_, manifest_entry().url);
}

void SyntheticVersion::add_file(const std::string& relative, std::string content, const std::string& url) {
  files_[relative] = std::move(content);
  routes_.emplace_back(url, relative);
}

ManifestVersion SyntheticVersion::manifest_entry() const {
  return ManifestVersion{options_.id,
                         "https://piston-meta.mojang.com/v1/packages/" + sha1(document_text_) + "/" + options_.id + ".json",
                         sha1(document_text_), "release"};
}

void SyntheticVersion::write_installed(const std::filesystem::path& data_dir) const {
  for (const auto& [relative, content] : files_) {
    if (!write_atomic(data_dir / relative, content)) throw std::runtime_error("cannot write " + relative);
  }
}

void SyntheticVersion::serve(FakeHttpsServer& server) const {
  for (const auto& [url, relative] : routes_) {
    const Url parsed = *Url::parse(url);
    server.on(parsed.host(), parsed.path(), Answer{.body = Body(files_.at(relative))});
  }
}

// Repeats the path pattern of the constructor, so the two must change together. The index is not
// checked against the number of libraries.
std::string SyntheticVersion::library_path(int index) const {
  return "minecraft/libraries/org/example/lib" + std::to_string(index) + "/1.0/lib" + std::to_string(index) + "-1.0.jar";
}

std::string SyntheticVersion::asset_path(int index) const {
  // at() throws for an index out of range; a negative one becomes a huge unsigned number and
  // throws as well.
  const std::string& hash = asset_hashes_.at(static_cast<std::size_t>(index));
  return "minecraft/assets/objects/" + hash.substr(0, 2) + "/" + hash;
}

}  // namespace zenvar::testing
