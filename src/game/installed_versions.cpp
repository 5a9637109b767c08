/*
 * Finds which combinations of game version and loader are present and intact in the data folder,
 * and writes them out as flat JSON records. Profiles, receipts, Fabric profiles and version
 * folders only suggest candidates; a suggestion proves nothing until check_installation accepts
 * it. That check obtains the expected file list first, compares the receipt with it, and checks
 * the files last. A source that cannot be read or parsed gives no candidate and does not stop the
 * search, and the order of discovery is the order of the result.
 */
#include "game/installed_versions.h"

#include <algorithm>
#include <atomic>

#include "foundation/files.h"
#include "foundation/text.h"
#include "game/version_store.h"
#include "records/json/document.h"
#include "records/json/record.h"
#include "records/installation_records.h"

namespace zenvar {
namespace {

// The flat form the interface receives: the combination's keys, then the Quick profile's id.
struct InstalledVersionRow {
  std::string mc;
  Loader loader = Loader::Vanilla;
  std::optional<std::string> loader_version;
  std::optional<Uuid> quick_id;
};

// Entries of a folder in listing order; a folder that cannot be listed gives none.
std::vector<std::filesystem::path> folder_entries(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> entries;
  std::error_code error;
  // The error-code overloads keep a failed listing from throwing. An error midway ends the loop
  // and keeps the entries read so far. The order is whatever the system gives, and it carries
  // through to the result.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(it->path());
  }
  return entries;
}

// The combination is taken from the receipt's content, so the file's name does not matter here.
std::optional<Combination> receipt_combination(const std::filesystem::path& file) {
  auto text = read_file(file);
  if (!text) return std::nullopt;
  auto receipt = parse_install_receipt(*text);
  if (!receipt) return std::nullopt;
  return receipt->combination;
}

// A Fabric loader profile "fabric-loader-<loader version>-<game version>" inheriting from the
// game version.
std::optional<Combination> fabric_profile_combination(const std::filesystem::path& file) {
  auto text = read_file(file);
  if (!text) return std::nullopt;
  // With exceptions turned off, broken text gives a discarded value, which is not an object and so
  // is refused by the next check.
  const nlohmann::json document = nlohmann::json::parse(*text, nullptr, false);
  // The contains() tests must come first: operator[] on a const document has undefined behaviour
  // for a missing key.
  if (!document.is_object() || !document.contains("inheritsFrom") || !document.contains("id") ||
      !document["inheritsFrom"].is_string() || !document["id"].is_string()) {
    return std::nullopt;
  }
  const std::string& mc = document["inheritsFrom"].get_ref<const std::string&>();
  const std::string& id = document["id"].get_ref<const std::string&>();
  constexpr std::string_view kPrefix = "fabric-loader-";
  const std::string suffix = "-" + mc;
  // The size test keeps prefix and suffix from sharing a hyphen. With game version "1.20", the id
  // "fabric-loader-1.20" passes both text tests, but its 18 characters are fewer than 14 + 5;
  // without the test the length computed below would wrap around.
  if (id.size() < kPrefix.size() + suffix.size() || !id.starts_with(kPrefix) || !id.ends_with(suffix)) {
    return std::nullopt;
  }
  // For "fabric-loader-0.15.0-1.20" this takes 25 - 14 - 5 = 6 characters from position 14, which
  // is "0.15.0".
  return Combination{mc, Loader::Fabric, id.substr(kPrefix.size(), id.size() - kPrefix.size() - suffix.size())};
}

// The list may hold duplicates and combinations that are not installed; prepare_installation sorts
// those out.
std::vector<Combination> candidates(const std::filesystem::path& data_dir, std::span<const Profile> profiles,
                                    std::span<const ManifestVersion> versions) {
  std::vector<Combination> found;
  for (const Profile& profile : profiles) found.push_back(profile_combination(profile));
  for (const auto& entry : folder_entries(install_receipts_dir(data_dir))) {
    if (auto combination = receipt_combination(entry)) found.push_back(std::move(*combination));
  }
  for (const auto& entry : folder_entries(data_dir / "minecraft" / "fabric")) {
    if (auto combination = fabric_profile_combination(entry)) found.push_back(std::move(*combination));
  }
  // Walks the manifest and not the folder, so a folder that matches no manifest version is never
  // suggested. An id that safe_join refuses is skipped.
  for (const ManifestVersion& version : versions) {
    auto folder = safe_join(data_dir / "minecraft" / "versions", version.id);
    std::error_code error;
    if (folder && std::filesystem::is_directory(*folder, error)) {
      found.push_back(Combination{version.id, Loader::Vanilla, std::nullopt});
    }
  }
  return found;
}

// The digest is lowered because check_installation builds its expected receipt with a lowercase
// one. The file lists must agree in order too, since vectors compare position by position.
bool receipt_matches(const InstallReceipt& receipt, const Combination& combination,
                     const ManifestVersion& manifest_entry, const std::vector<ReceiptFile>& files) {
  return receipt.combination == combination && receipt.manifest_sha1 == ascii_lower(manifest_entry.sha1) &&
         receipt.files == files;
}

}  // namespace
}  // namespace zenvar

namespace zenvar::json {

// A specialization has to stand in a namespace enclosing its template and before its first use, so
// zenvar is closed and reopened around it.
template <>
struct RecordTraits<InstalledVersionRow> : RecordOptions {
  static constexpr std::string_view name = "InstalledVersion";
  static constexpr auto fields = std::make_tuple(
      field("mc", &InstalledVersionRow::mc), field("loader", &InstalledVersionRow::loader),
      field("loader_version", &InstalledVersionRow::loader_version),
      field("quick_id", &InstalledVersionRow::quick_id));
};

}  // namespace zenvar::json

namespace zenvar {

bool check_installation(const std::filesystem::path& data_dir, const Combination& combination,
                        const ManifestVersion& manifest_entry, const LoaderProfiles& loaders) {
  auto files = verify_version_files(data_dir, combination, manifest_entry, loaders);
  if (!files) return false;
  // A receipt that does not exist or cannot be read is no failure; the files alone then decide.
  if (auto receipt_path = installation_path(combination, data_dir)) {
    if (auto text = read_file(*receipt_path)) {
      // A receipt written by this launcher for exactly this installation has exactly these bytes.
      const InstallReceipt expected{combination, ascii_lower(manifest_entry.sha1), *files};
      // Equal bytes spare the parsing. Different bytes are still accepted when they parse to the
      // same content, for instance with other spacing; text that does not parse fails the check.
      if (*text != serialize_install_receipt(expected)) {
        auto receipt = parse_install_receipt(*text);
        if (!receipt || !receipt_matches(*receipt, combination, manifest_entry, *files)) return false;
      }
    }
  }
  return verify_installation_files(data_dir, *files, nullptr).has_value();
}

std::vector<InstalledVersion> prepare_installation(const std::filesystem::path& data_dir,
                                                   std::span<const Profile> profiles,
                                                   std::span<const ManifestVersion> versions,
                                                   const LoaderProfiles& loaders) {
  std::vector<InstalledVersion> installed;
  for (const Combination& candidate : candidates(data_dir, profiles, versions)) {
    // Tested before the file check to avoid repeating that work. Only accepted combinations are
    // remembered, so one that failed is checked again if another source names it.
    if (std::ranges::any_of(installed, [&](const auto& known) { return known.combination == candidate; })) continue;
    // Without a manifest entry there is nothing to verify against, so the candidate is dropped.
    // The end test must precede the dereference.
    const auto entry = std::ranges::find(versions, candidate.mc, &ManifestVersion::id);
    if (entry == versions.end() || !check_installation(data_dir, candidate, *entry, loaders)) continue;
    const auto quick = std::ranges::find_if(profiles, [&](const Profile& profile) {
      return profile.kind == ProfileKind::Quick && profile_combination(profile) == candidate;
    });
    installed.push_back(InstalledVersion{candidate, quick == profiles.end() ? std::nullopt : std::optional(quick->id)});
  }
  return installed;
}

std::string serialize_installed_versions(const std::vector<InstalledVersion>& versions) {
  return json::write_text(versions);
}

json::Value write_json(const InstalledVersion& value) {
  const Combination& combination = value.combination;
  return json::write_record(
      InstalledVersionRow{combination.mc, combination.loader, combination.loader_version, value.quick_id});
}

// Described from the same row type that write_json fills, so the shape and the written record
// cannot drift apart.
json::ShapeRef describe_json(json::Describer& describer, json::Tag<InstalledVersion>) {
  return json::describe_record<InstalledVersionRow>(describer);
}

}  // namespace zenvar
