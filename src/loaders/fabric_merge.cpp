/*
 * Combines a vanilla version document and a loader profile, both already parsed, into one new
 * document. merge_fabric_profile first checks game version, main class and id, then overwrites
 * those fields, the arguments and the libraries in a copy of the vanilla document. Loader
 * libraries go through rebuilt_library, which takes path and address from the Maven coordinate,
 * and fabric_maven_path yields the key by which the two library lists are compared. The first
 * failure ends the merge with an error, so a caller never receives a half-merged document.
 */
#include "loaders/fabric_merge.h"

#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "foundation/files.h"
#include "foundation/service_hosts.h"
#include "foundation/text.h"
#include "game/version_document.h"
#include "game/version_ids.h"

namespace zenvar {
namespace {

constexpr std::string_view kBadCoordinate = "Fabric Maven koordinatı geçersiz.";

// The arguments of one kind: the vanilla ones, then the loader's.
Result<nlohmann::json> merged_arguments(const nlohmann::json& vanilla, const nlohmann::json& loader_profile,
                                        std::string_view kind) {
  // The vanilla list must exist, though it may be empty, while the loader may leave its list out
  // and then adds nothing. A loader value that is present but not an array fails the merge.
  const nlohmann::json* base = member_at(vanilla, {"arguments", kind});
  if (base == nullptr || !base->is_array()) return fail("Vanilla argümanları eksik");
  nlohmann::json list = *base;
  if (const nlohmann::json* added = member_at(loader_profile, {"arguments", kind}); added != nullptr) {
    if (!added->is_array()) return fail("Fabric argümanları geçersiz");
    for (const nlohmann::json& entry : *added) list.push_back(entry);
  }
  return list;
}

// One loader library rebuilt as the launch downloads it.
Result<nlohmann::json> rebuilt_library(const LoaderService& service, const nlohmann::json& entry,
                                       std::string& dedup_key) {
  const std::string* name = text_member(entry, "name");
  if (name == nullptr) return fail("Fabric kütüphane adı eksik");
  auto path = fabric_maven_path(*name);
  if (!path) return std::unexpected(path.error());
  const std::string* base = text_member(entry, "url");
  if (base == nullptr) return fail("Fabric Maven adresi eksik");
  // The final slash matters because resolving a relative path replaces whatever follows the last
  // slash of the base: a base path "/maven" would lose that segment, while "/maven/" keeps it.
  if (base->empty() || !is_allowed_url(service.hosts, *base) || !base->ends_with('/')) {
    return fail("Fabric Maven adresi izin verilen alan adlarının dışında.");
  }
  auto base_url = Url::parse(*base);
  if (!base_url) return std::unexpected(base_url.error());
  auto address = base_url->resolve(path->relative_path);
  if (!address) return std::unexpected(address.error());
  // The host rule is applied again to the resolved address, since that is the one stored for the
  // download.
  if (!is_allowed_url(service.hosts, address->text())) return fail("Fabric kütüphane adresi geçersiz.");
  // A digest the profile leaves out stays null in the artifact; complete_digests in
  // fabric_profile.cpp looks for exactly that null and fetches the missing value.
  nlohmann::json sha1 = nullptr;
  if (const nlohmann::json* given = member(entry, "sha1"); given != nullptr) {
    if (!given->is_string()) return fail("Fabric SHA-1 özeti geçersiz");
    if (!is_sha1_hex(given->get_ref<const std::string&>())) return fail("Fabric SHA-1 özeti geçersiz.");
    sha1 = ascii_lower(given->get_ref<const std::string&>());
  }
  dedup_key = std::move(path->dedup_key);
  nlohmann::json artifact = {{"path", path->relative_path}, {"url", address->text()}, {"sha1", sha1}};
  // The profile's size, where it gives one, bounds the download.
  if (const auto size = size_member(entry)) artifact["size"] = *size;
  // The entry is built anew, so fields of the loader's entry that are not named here are dropped.
  // complete_digests uses the marker to tell these libraries from the vanilla ones.
  return nlohmann::json{{"name", *name}, {"zenvarlauncher_fabric", true}, {"downloads", {{"artifact", artifact}}}};
}

}  // namespace

Result<MavenPath> fabric_maven_path(std::string_view coordinate) {
  const std::vector<std::string_view> parts = split_text(coordinate, ':');
  if (parts.size() != 3 && parts.size() != 4) return fail(std::string(kBadCoordinate));
  for (std::string_view part : parts) {
    if (auto checked = check_loader_id(part); !checked) return std::unexpected(checked.error());
    // The dots of the group become slashes below, so a dot at either end or a double dot would
    // produce an empty path segment: "a..b" would turn into "a//b".
    if (part.starts_with('.') || part.ends_with('.') || part.find("..") != std::string_view::npos) {
      return fail(std::string(kBadCoordinate));
    }
  }
  const std::string_view group = parts[0];
  const std::string_view artifact = parts[1];
  const std::string_view version = parts[2];
  const std::string_view classifier = parts.size() == 4 ? parts[3] : std::string_view();
  std::string group_path(group);
  std::ranges::replace(group_path, '.', '/');
  // For example "net.example:core:1.2:linux" gives "net/example/core/1.2/core-1.2-linux.jar" and
  // the key "net.example:core:linux". Without a classifier the key ends in a colon,
  // "net.example:core:".
  std::string relative = fmt::format("{}/{}/{}/{}-{}", group_path, artifact, version, artifact, version);
  if (!classifier.empty()) relative += fmt::format("-{}", classifier);
  relative += ".jar";
  // Only the verdict of safe_join counts here; the joined path is dropped and the relative one
  // returned, because callers choose their own base.
  if (auto joined = safe_join("libraries", relative); !joined) return std::unexpected(joined.error());
  return MavenPath{std::move(relative), fmt::format("{}:{}:{}", group, artifact, classifier)};
}

Result<nlohmann::json> merge_fabric_profile(const LoaderService& service, const nlohmann::json& vanilla,
                                            const nlohmann::json& loader_profile, std::string_view game) {
  const std::string* inherits = text_member(loader_profile, "inheritsFrom");
  const std::string* vanilla_id = text_member(vanilla, "id");
  // Both documents have to name the requested game version; a missing field is refused just like a
  // different one.
  if (inherits == nullptr || *inherits != game || vanilla_id == nullptr || *vanilla_id != game) {
    return fail("Fabric inheritsFrom sürümü vanilla ile eşleşmiyor.");
  }
  const std::string* main_class = text_member(loader_profile, "mainClass");
  if (main_class == nullptr) return fail("Fabric mainClass eksik");
  if (std::ranges::find(service.main_classes, *main_class) == service.main_classes.end()) {
    return fail(fmt::format("{} istemci giriş sınıfı desteklenmiyor.", service.name));
  }
  const std::string* id = text_member(loader_profile, "id");
  if (id == nullptr) return fail("Fabric profil kimliği eksik");
  if (auto checked = check_loader_id(*id); !checked) return std::unexpected(checked.error());

  nlohmann::json merged = vanilla;
  merged["id"] = *id;
  merged["mainClass"] = *main_class;
  for (const std::string_view kind : {"jvm", "game"}) {
    auto arguments = merged_arguments(vanilla, loader_profile, kind);
    if (!arguments) return std::unexpected(arguments.error());
    // "arguments" is known to be an object by now, because merged_arguments found the list of this
    // kind inside it.
    merged["arguments"][std::string(kind)] = std::move(*arguments);
  }

  const nlohmann::json* loader_libraries = member(loader_profile, "libraries");
  if (loader_libraries == nullptr || !loader_libraries->is_array()) return fail("Fabric kütüphaneleri eksik");
  nlohmann::json libraries = nlohmann::json::array();
  std::unordered_set<std::string> keys;
  for (const nlohmann::json& entry : *loader_libraries) {
    std::string key;
    auto library = rebuilt_library(service, entry, key);
    if (!library) return std::unexpected(library.error());
    // The library was fully checked before its key is looked at, so even a duplicate that would be
    // skipped can fail the merge.
    if (keys.insert(std::move(key)).second) libraries.push_back(std::move(*library));
  }
  const nlohmann::json* vanilla_libraries = member(vanilla, "libraries");
  if (vanilla_libraries == nullptr || !vanilla_libraries->is_array()) return fail("Vanilla kütüphaneleri eksik");
  for (const nlohmann::json& entry : *vanilla_libraries) {
    const std::string* name = text_member(entry, "name");
    if (name == nullptr) return fail("Vanilla kütüphane adı eksik");
    auto path = fabric_maven_path(*name);
    // A vanilla name that is not a valid coordinate is its own key instead of an error. With the
    // loader bringing "org.ow2.asm:asm:9.6", vanilla "org.ow2.asm:asm:9.3" shares the key
    // "org.ow2.asm:asm:" and is left out. Vanilla keys are not added to the set, so vanilla
    // entries that share a key with each other all stay.
    const std::string key = path ? path->dedup_key : *name;
    if (!keys.contains(key)) libraries.push_back(entry);
  }
  merged["libraries"] = std::move(libraries);
  return merged;
}

}  // namespace zenvar
