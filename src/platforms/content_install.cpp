#include "platforms/content_install.h"

#include <algorithm>
#include <atomic>
#include <system_error>

#include <fmt/format.h>

#include "foundation/clients.h"
#include "foundation/digest.h"
#include "foundation/downloads.h"
#include "foundation/files.h"
#include "foundation/path_claims.h"
#include "foundation/text.h"
#include "platform/file_ops.h"
#include "platforms/approved_download.h"
#include "platforms/modrinth_api.h"
#include "platforms/modrinth_file_check.h"
#include "platforms/modrinth_projects.h"
#include "records/json/record.h"

namespace zenvar::json {

template <>
struct RecordTraits<ContentVersionEntry> : RecordOptions {
  static constexpr std::string_view name = "ContentVersionEntry";
  static constexpr auto fields = std::make_tuple(
      field("id", &ContentVersionEntry::id), field("version_number", &ContentVersionEntry::version_number),
      field("version_type", &ContentVersionEntry::version_type),
      field("date_published", &ContentVersionEntry::date_published),
      field("game_versions", &ContentVersionEntry::game_versions), field("loaders", &ContentVersionEntry::loaders));
};

}  // namespace zenvar::json

namespace zenvar {
namespace {

namespace fs = std::filesystem;

bool project_type_fits(ContentKind kind, std::string_view type) {
  switch (kind) {
    case ContentKind::ResourcePack: return type == "resourcepack";
    case ContentKind::Shader: return type == "shader";
    case ContentKind::DataPack: return type == "mod" || type == "datapack";
  }
  return false;
}

Status check_project_kind(ContentKind kind, std::string_view project) {
  auto type = fetch_project_of_type(project);
  if (!type) return std::unexpected(type.error());
  if (!project_type_fits(kind, *type)) return fail("Proje bu içerik türünde değil.");
  return {};
}

bool lists(std::span<const std::string> values, std::string_view wanted) {
  return std::ranges::find(values, wanted) != values.end();
}

const ModrinthFile* chosen_file(const ModrinthVersion& version) {
  const auto primary = std::ranges::find_if(version.files, &ModrinthFile::primary);
  if (primary != version.files.end()) return &*primary;
  return version.files.empty() ? nullptr : &version.files.front();
}

// The digest an existing file is compared by: SHA-1 when the record has one, else SHA-512.
bool matches_record(const fs::path& existing, const ModrinthFile& file) {
  if (file.hashes.sha1) return same_file_content(existing, *file.hashes.sha1, DigestAlgorithm::Sha1);
  return file.hashes.sha512 && same_file_content(existing, *file.hashes.sha512, DigestAlgorithm::Sha512);
}

bool something_at(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// Removes the partial files that stopped downloads of this destination left: no running install
// holds it, and the launcher writes a download only under a name it drew for it, which only it
// makes. Every other name stays, a browser's "<name>.part" among them, and so does a link or a
// folder under a drawn name. Where the file system makes neither no-replace renames nor hard
// links, a partial file is published by copy (platform::rename_no_replace), and only once it is
// the file sought: a publication stopped half way leaves such a partial file and the start of its
// content under the destination's name, which goes with it (the drawn name beside it records that
// move), while a whole copy is the file sought.
void remove_stopped_downloads(const fs::path& destination, const std::function<bool(const fs::path&)>& wanted) {
  const std::string target_name = destination.filename().native();
  std::error_code error;
  for (fs::directory_iterator entry(destination.parent_path(), error); !error && entry != fs::directory_iterator();
       entry.increment(error)) {
    std::error_code kind_error;
    if (!is_drawn_partial_download_name(entry->path().filename().native(), target_name) ||
        entry->symlink_status(kind_error).type() != fs::file_type::regular) {
      continue;
    }
    if (platform::copy_left_by_move(entry->path(), destination) == platform::CopyLeft::Start && wanted(entry->path())) {
      static_cast<void>(platform::undo_interrupted_move(entry->path(), destination));
    }
    std::error_code ignored;
    fs::remove(entry->path(), ignored);
  }
}

}  // namespace

json::Value write_json(const ContentVersionEntry& value) { return json::write_record(value); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ContentVersionEntry>) {
  return json::describe_record<ContentVersionEntry>(describer);
}

bool same_file_content(const fs::path& path, std::string_view digest, DigestAlgorithm algorithm) {
  const auto computed = file_digest(path, algorithm);
  return computed && equals_ignoring_ascii_case(*computed, digest);
}

Result<std::vector<ContentVersionEntry>> list_content_versions(ContentKind kind, std::string_view project,
                                                               std::string_view game_version) {
  if (auto fits = check_project_kind(kind, project); !fits) return std::unexpected(fits.error());
  auto answer = modrinth_get("project/" + std::string(project) + "/version", {});
  if (!answer) return std::unexpected(answer.error());
  auto read = read_modrinth_versions(*answer);
  if (!read) return std::unexpected(read.error());
  std::vector<ModrinthVersion> versions = filter_content_versions(std::move(*read), game_version, kind);
  std::ranges::stable_sort(versions, [](const ModrinthVersion& a, const ModrinthVersion& b) {
    const bool release_a = a.version_type == "release";
    const bool release_b = b.version_type == "release";
    if (release_a != release_b) return release_a;
    return a.date_published > b.date_published;
  });
  std::vector<ContentVersionEntry> entries;
  entries.reserve(versions.size());
  for (ModrinthVersion& version : versions) {
    entries.push_back({std::move(version.id), std::move(version.version_number), std::move(version.version_type),
                       std::move(version.date_published), std::move(version.game_versions),
                       std::move(version.loaders)});
  }
  return entries;
}

Result<std::string> install_modrinth_content(const fs::path& data_dir, const Profile& profile, ContentKind kind,
                                             std::string_view project, std::string_view version_id,
                                             const std::optional<std::string>& world) {
  for (const std::string_view id : {project, version_id}) {
    if (auto checked = check_modrinth_id(id); !checked) return std::unexpected(checked.error());
  }
  auto answer = modrinth_get("version/" + std::string(version_id), {});
  if (!answer) return std::unexpected(answer.error());
  auto version = read_modrinth_version(*answer);
  if (!version) return std::unexpected(version.error());
  if (version->project_id != project) return fail("Sürüm bu projeye ait değil.");
  if (auto fits = check_project_kind(kind, project); !fits) return std::unexpected(fits.error());
  if (!content_loaders_match(kind, version->loaders)) return fail("Sürüm bu içerik türü için uygun değil.");
  if (!lists(version->game_versions, profile.version)) {
    return fail("Bu sürüm profilin Minecraft sürümüyle uyumlu değil.");
  }
  const ModrinthFile* file = chosen_file(*version);
  if (file == nullptr) return fail("Sürümde indirilecek dosya yok.");
  if (auto checked = check_modrinth_file(*file, kContentFileEndings); !checked) return std::unexpected(checked.error());

  auto target = content_target_dir(data_dir, profile, kind, world);
  if (!target) return std::unexpected(target.error());
  if (auto created = create_folders(*target); !created) return std::unexpected(created.error());
  const fs::path destination = *target / file->filename;
  const auto wanted = [&](const fs::path& existing) { return matches_record(existing, *file); };
  const auto download = [&]() -> Status {
    auto client = modrinth_client(true);
    if (!client) return std::unexpected(client.error());
    const std::atomic<bool> never_cancelled{false};
    // The pack's folder is the player's too: a file another program puts at its name meanwhile stays.
    return download_approved_mod(*client, *file, destination, never_cancelled, kContentFileEndings,
                                 PartFilePublish::NoReplace);
  };
  if (auto installed = install_pack_file(destination, wanted, download); !installed) {
    return std::unexpected(installed.error());
  }
  return file->filename;
}

Status install_pack_file(const fs::path& destination, const std::function<bool(const fs::path&)>& wanted,
                         const std::function<Status()>& download) {
  const PathClaim held = claim_path(destination);
  const auto taken = [&]() -> Status {
    if (wanted(destination)) return {};
    return fail(fmt::format("Aynı adlı farklı bir dosya zaten var: {}", destination.filename().string()));
  };
  remove_stopped_downloads(destination, wanted);
  if (something_at(destination)) return taken();
  auto downloaded = download();
  // A download that failed while a file appeared at the name: that file decides, as above.
  if (!downloaded && something_at(destination)) return taken();
  return downloaded;
}

}  // namespace zenvar
