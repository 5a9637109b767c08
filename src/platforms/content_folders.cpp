/*
 * Maps a content kind and profile to the folder its packs live in, and lists worlds and installed
 * packs from disk. Installed packs are listed through the same target lookup that validates the
 * world and refuses links, so both follow one set of path rules. Nothing is cached; each call
 * looks at the disk again.
 */
#include "platforms/content_folders.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "foundation/files.h"
#include "foundation/text.h"
#include "platform/file_links.h"
#include "profiles/profile_folders.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxNameBytes = 120;
constexpr std::string_view kForbiddenNameCharacters = "\\/:*?\"<>|";
constexpr const char* kLevelFile = "level.dat";

bool is_real_folder(const fs::directory_entry& entry) {
  // `symlink_status` does not follow links, so a link to a folder is not taken for a real one.
  std::error_code error;
  return entry.symlink_status(error).type() == fs::file_type::directory && !error;
}

bool has_level_file(const fs::path& world) {
  std::error_code error;
  // Unlike the folder test, this follows links; a lookup error counts as no level file.
  return fs::is_regular_file(world / kLevelFile, error);
}

}  // namespace

Result<ContentKind> parse_content_kind(std::string_view text) {
  if (text == "resourcepack") return ContentKind::ResourcePack;
  if (text == "shader") return ContentKind::Shader;
  if (text == "datapack") return ContentKind::DataPack;
  return fail("İçerik türü geçersiz.");
}

std::string_view content_kind_text(ContentKind kind) {
  switch (kind) {
    case ContentKind::ResourcePack: return "resourcepack";
    case ContentKind::Shader: return "shader";
    case ContentKind::DataPack: return "datapack";
  }
  return "resourcepack";
}

bool sanitize_file_name(std::string_view name) {
  // The limit counts bytes, not letters: in UTF-8, 60 two-byte letters already fill it.
  if (name.empty() || name.size() > kMaxNameBytes || name == "." || name == "..") return false;
  if (has_control_character(name)) return false;
  return name.find_first_of(kForbiddenNameCharacters) == std::string_view::npos;
}

Result<fs::path> content_target_dir(const fs::path& data_dir, const Profile& profile, ContentKind kind,
                                    const std::optional<std::string>& world) {
  const fs::path game_dir = profile_game_dir(data_dir, profile);
  std::vector<std::string> below;  // the folders from the game folder down to the target
  switch (kind) {
    case ContentKind::ResourcePack: below = {"resourcepacks"}; break;
    case ContentKind::Shader: below = {"shaderpacks"}; break;
    case ContentKind::DataPack: {
      if (!world) return fail("Veri paketi için bir dünya seç.");
      // Must come before the name is joined to a path: a world such as ".." or "a/b" would
      // otherwise lead out of its place under "saves".
      if (!sanitize_file_name(*world)) return fail("Dünya adı geçersiz.");
      if (!has_level_file(game_dir / "saves" / *world)) return fail("Dünya bulunamadı.");
      below = {"saves", *world, "datapacks"};
      break;
    }
  }
  fs::path target = game_dir;
  if (platform::is_link(target)) return fail("Bağlantı klasörü reddedildi.");
  // Each step is tested as the path grows, since a check of the finished path alone would miss a
  // link higher up, such as a linked "saves".
  for (const std::string& name : below) {
    target /= name;
    if (platform::is_link(target)) return fail("Bağlantı klasörü reddedildi.");
  }
  return target;
}

std::vector<std::string> list_worlds(const fs::path& data_dir, const Profile& profile) {
  std::vector<std::pair<std::string, std::string>> worlds;  // lower-case form, name
  for (const fs::directory_entry& entry : folder_entries(profile_game_dir(data_dir, profile) / "saves")) {
    std::string name = entry.path().filename().string();
    if (!is_real_folder(entry) || !is_valid_utf8(name) || !sanitize_file_name(name) || !has_level_file(entry.path())) {
      continue;
    }
    // The lower-case form is made before the name is moved: `std::move` is only a cast, and the
    // move itself happens inside `emplace_back`.
    worlds.emplace_back(unicode_lower(name), std::move(name));
  }
  // Compares the lower-case forms alone, so "Alpha" comes before "beta" and "Beta"; the last two
  // keep the order they were found in.
  std::ranges::stable_sort(worlds, {}, &std::pair<std::string, std::string>::first);
  std::vector<std::string> names;
  for (auto& [lower, name] : worlds) names.push_back(std::move(name));
  return names;
}

std::vector<std::string> list_installed_content(const fs::path& data_dir, const Profile& profile, ContentKind kind,
                                                const std::optional<std::string>& world) {
  const auto target = content_target_dir(data_dir, profile, kind, world);
  // The reason is dropped here: a data pack request without a world gives an empty list, just like
  // an empty folder.
  if (!target) return {};
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : folder_entries(*target)) {
    std::string name = entry.path().filename().string();
    // Only the encoding is tested, so folders and files of other types appear too.
    if (is_valid_utf8(name)) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace zenvar
