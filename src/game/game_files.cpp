/*
 * Brings the files of one game version into place. The folders are worked out first, then the
 * version document is fetched into them, and that document drives the rest. The client jar and the
 * allowed libraries go to the asset phase as leading files, so its worker threads fetch them
 * before the asset objects. Once those threads have ended, the calling thread alone unpacks the
 * natives and builds the class path.
 */
#include "game/game_files.h"

#include "foundation/cancel.h"
#include "foundation/downloads.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "game/assets.h"
#include "game/library_rules.h"
#include "game/version_document.h"
#include "records/json/document.h"
#include <fmt/format.h>

#include <mutex>
#include <vector>

namespace zenvar {
namespace {

// Runs on a worker thread with that worker's own client. The url and sha1 fields are required and
// checked before any download starts; the size only feeds the download's bound.
Result<std::filesystem::path> fetch_client_jar(const VersionFolders& folders, const ManifestVersion& version,
                                               const nlohmann::json& document, HttpClient& client,
                                               const std::atomic<bool>& cancel, VerifiedFiles* verified,
                                               const StatusReport& report) {
  const nlohmann::json* downloads_client = member_at(document, {"downloads", "client"});
  auto url = required_text(downloads_client, "url");
  if (!url) return std::unexpected(url.error());
  auto sha1 = required_text(downloads_client, "sha1");
  if (!sha1) return std::unexpected(sha1.error());
  auto address = Url::parse(*url);
  if (!address) return std::unexpected(address.error());
  const std::filesystem::path jar = folders.version_dir / (version.id + ".jar");
  const SizeBound size{.kind = FileKind::Archive, .size = size_member(downloads_client)};
  if (auto fetched = download_verified(client, *address, jar, ascii_lower(*sha1), DigestAlgorithm::Sha1, size,
                                       &cancel, verified, report);
      !fetched) {
    return std::unexpected(fetched.error());
  }
  return jar;
}

// "Kütüphaneler: i / n" for each allowed library i (its place in the list, from 1), in list
// order, however the workers finish them: a library is reported once every allowed one before it
// is done.
class LibraryReports {
 public:
  // Libraries that are not allowed start as reported, so they are passed over without a message
  // yet still count in the numbering.
  LibraryReports(std::size_t count, const std::vector<std::size_t>& allowed, const StatusReport& report)
      : report_(report), count_(count), reported_(count, false), waiting_(count, false) {
    for (std::size_t i = 0; i < count; ++i) reported_[i] = true;
    for (std::size_t i : allowed) reported_[i] = false;
  }

  // Takes the place in the full list, not among the allowed ones. With 5 libraries and places 0, 2
  // and 4 allowed, done(2) reports nothing yet; done(0) then reports 1 / 5, skips place 1, reports
  // 3 / 5 and stops at place 4.
  void done(std::size_t position) {
    // Held while reporting too, so messages leave in order. The report callback must therefore not
    // call done() again, which would lock the same mutex twice.
    std::lock_guard lock(mutex_);
    waiting_[position] = true;
    while (next_ < count_ && (reported_[next_] || waiting_[next_])) {
      if (!reported_[next_]) report_(fmt::format("Kütüphaneler: {} / {}", next_ + 1, count_));
      reported_[next_] = true;
      ++next_;
    }
  }

 private:
  const StatusReport& report_;
  std::size_t count_;
  std::vector<bool> reported_;  // allowed and reported, or not allowed at all
  std::vector<bool> waiting_;   // done, waiting for an earlier library
  std::size_t next_ = 0;
  std::mutex mutex_;
};

}  // namespace

Result<VersionFolders> version_folders(const std::filesystem::path& data_dir, const ManifestVersion& version) {
  const std::filesystem::path game_dir = data_dir / "minecraft";
  // The id comes from the version list and becomes a folder name, so a join that safe_join refuses
  // ends here with its error.
  auto version_dir = safe_join(game_dir / "versions", version.id);
  if (!version_dir) return std::unexpected(version_dir.error());
  return VersionFolders{game_dir, *version_dir, game_dir / "libraries", *version_dir / "natives"};
}

Result<nlohmann::json> fetch_version_document(HttpClient& client, const VersionFolders& folders,
                                              const ManifestVersion& version, const std::atomic<bool>* cancel,
                                              VerifiedFiles* verified, const StatusReport& report) {
  auto address = Url::parse(version.url);
  if (!address) return std::unexpected(address.error());
  const std::filesystem::path file = folders.version_dir / (version.id + ".json");
  // The version list gives no size for the file: the cap of documents bounds it.
  if (auto fetched = download_verified(client, *address, file, ascii_lower(version.sha1), DigestAlgorithm::Sha1,
                                       SizeBound{.kind = FileKind::Document}, cancel, verified, report);
      !fetched) {
    return std::unexpected(fetched.error());
  }
  // Read from disk, because a good file that is already there is kept and not downloaded again.
  auto text = read_file(file);
  if (!text) return std::unexpected(text.error());
  return json::parse_value(*text);
}

// Falls back to 8 when the field is absent, negative, fractional, text or too large for 32 bits:
// 17 gives 17, but "17" in quotes gives 8.
std::uint32_t java_major_of(const nlohmann::json& document) {
  const nlohmann::json* major = member_at(document, {"javaVersion", "majorVersion"});
  if (major != nullptr && major->is_number_unsigned() && major->get<std::uint64_t>() <= UINT32_MAX) {
    return major->get<std::uint32_t>();
  }
  return 8;
}

Result<FetchedGameFiles> fetch_game_files(const VersionFolders& folders, const ManifestVersion& version,
                                          const nlohmann::json& document, const GameFileClients& clients,
                                          const std::atomic<bool>& cancel, const StatusReport& report,
                                          std::optional<VerifiedStoreRegistry::Handle>& store_hold,
                                          VerifiedFiles* verified) {
  report(fmt::format("Minecraft {} indiriliyor ve doğrulanıyor…", version.id));
  if (auto created = create_folders(folders.natives_dir); !created) return std::unexpected(created.error());
  const nlohmann::json* found = member(document, "libraries");
  if (found == nullptr || !found->is_array()) return fail("Kütüphane listesi eksik");
  const nlohmann::json& libraries = *found;

  // The client jar and the libraries that the rules allow are the workers' first files.
  std::vector<std::size_t> allowed;
  // Keeps places in the full list, which progress messages and later lookups need. An empty list
  // is accepted and leaves the client jar as the one leading file.
  for (std::size_t i = 0; i < libraries.size(); ++i) {
    if (rules_allow(member(libraries[i], "rules"))) allowed.push_back(i);
  }
  // Sized before the workers start and not resized while they run. Each position is taken by one
  // worker, so each slot has a single writer and needs no lock.
  std::vector<LibraryFiles> library_files(allowed.size());
  std::optional<std::filesystem::path> client_jar;
  LibraryReports reports(libraries.size(), allowed, report);
  // Position 0 is the client jar and position i from 1 on is library allowed[i - 1]. With allowed
  // = {0, 2, 4}, position 2 fetches library 2 into slot 1. The function captures local variables
  // by reference, which holds because download_assets joins its threads before it returns.
  const LeadingFiles leading{
      .count = 1 + allowed.size(),
      .needs_fabric = clients.with_fabric,
      .fetch = [&](WorkerClients& own, std::size_t i) -> Status {
        if (i == 0) {
          auto jar = fetch_client_jar(folders, version, document, own.game_files, cancel, verified, report);
          if (!jar) return std::unexpected(jar.error());
          client_jar = std::move(*jar);
          return {};
        }
        const std::size_t position = allowed[i - 1];
        auto files = fetch_library_files(libraries[position], own.game_files, own.loader,
                                         own.fabric ? &*own.fabric : nullptr, folders.libraries_dir, &cancel, verified,
                                         report);
        if (!files) return std::unexpected(files.error());
        library_files[i - 1] = std::move(*files);
        // Called only after the result is stored, so a failed library is not reported and holds
        // back the messages of those after it.
        reports.done(position);
        return {};
      }};

  // Blocks until the workers have ended, so the slots and the jar path can be read below without a
  // lock.
  auto assets = download_assets(AssetPhaseInput{document, folders.game_dir, clients.game_files, cancel, report,
                                                verified, store_hold, &leading});
  if (!assets) return std::unexpected(assets.error());
  // After a success the asset phase has already emptied the hold, and resetting an empty optional
  // does nothing.
  store_hold.reset();

  FetchedGameFiles fetched;
  // Goes by the list and not by the order in which downloads finished, so the class path comes out
  // the same each time. Natives are unpacked one library after another, and a library may have
  // natives, an artifact or both.
  for (std::size_t i = 0; i < allowed.size(); ++i) {
    if (library_files[i].natives) {
      if (auto unpacked =
              unpack_library_natives(libraries[allowed[i]], *library_files[i].natives, folders.natives_dir, cancel);
          !unpacked) {
        return std::unexpected(unpacked.error());
      }
    }
    if (library_files[i].artifact) fetched.class_path.push_back(std::move(*library_files[i].artifact));
  }
  // A cancelled worker leaves the loop before taking a file, so the jar may never have been set;
  // this check keeps the dereference below valid.
  if (!client_jar) return std::unexpected(cancelled_error());
  // The client jar goes last, behind the libraries.
  fetched.class_path.push_back(std::move(*client_jar));
  fetched.assets_dir = std::move(assets->assets_dir);
  fetched.asset_index = std::move(assets->index_id);
  fetched.index = std::move(assets->index);
  return fetched;
}

}  // namespace zenvar
