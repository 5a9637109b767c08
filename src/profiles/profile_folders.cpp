#include "profiles/profile_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "foundation/files.h"
#include "foundation/safe_open.h"

namespace zenvar {
namespace {

constexpr std::array<const char*, 8> kStandardSubfolders{"mods",          "shaderpacks", "schematics", "saves",
                                                         "resourcepacks", "screenshots", "logs",       "config"};

// A marker is a profile record, pictures included (two data URLs of at most 7 MB each); anything
// far larger is not a marker, and reading it whole could exhaust memory.
constexpr std::size_t kMaxMarkerBytes = 64 * 1024 * 1024;

// The content of a regular file reached without following a link. A link, a FIFO or any other
// special entry gives none, as does a file over the marker limit: such a marker does not read.
// O_NONBLOCK keeps a FIFO put in the marker's place from blocking the open.
std::optional<std::string> read_marker_file(const std::filesystem::path& path) {
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  if (static_cast<std::uint64_t>(info.st_size) > kMaxMarkerBytes) return std::nullopt;
  std::string content;
  std::array<char, 64 * 1024> buffer;
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) return content;
    if (content.size() + static_cast<std::size_t>(got) > kMaxMarkerBytes) return std::nullopt;
    content.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

// The first marker of the folder that reads as a profile: the current name, then the older one.
std::optional<Profile> read_folder_marker(const std::filesystem::path& folder) {
  for (const char* name : {kProfileMarkerName, kOlderProfileMarkerName}) {
    const auto text = read_marker_file(folder / name);
    if (!text) continue;
    if (auto profile = parse_profile(*text)) return std::move(*profile);
  }
  return std::nullopt;
}

// The profile recorded in one entry of the instances folder, when the entry is a real folder
// named by a UUID and its marker names that same id.
std::optional<Profile> profile_of_entry(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  const auto status = entry.symlink_status(error);
  if (error || status.type() != std::filesystem::file_type::directory) return std::nullopt;
  const auto folder_id = Uuid::parse(entry.path().filename().string());
  if (!folder_id) return std::nullopt;
  auto profile = read_folder_marker(entry.path());
  if (!profile || profile->id != *folder_id) return std::nullopt;
  return profile;
}

}  // namespace

std::filesystem::path profile_game_dir(const std::filesystem::path& data_dir, const Profile& profile) {
  if (profile.id == ZCLIENT_PROFILE_ID) return data_dir / "zclient" / "game";
  return data_dir / "instances" / profile.id.to_string();
}

Result<std::filesystem::path> create_game_dir(const std::filesystem::path& data_dir, const Profile& profile) {
  const std::filesystem::path game_dir = profile_game_dir(data_dir, profile);
  if (auto created = create_folders(game_dir); !created) return std::unexpected(created.error());
  for (const char* subfolder : kStandardSubfolders) {
    if (auto created = create_folders(game_dir / subfolder); !created) return std::unexpected(created.error());
  }
  return game_dir;
}

Result<std::filesystem::path> profile_subdir(const std::filesystem::path& data_dir, const Profile& profile,
                                             std::uint8_t number) {
  if (number > kStandardSubfolders.size()) return fail("Profil klasörü geçersiz.");
  auto game_dir = create_game_dir(data_dir, profile);
  if (!game_dir || number == 0) return game_dir;
  return *game_dir / kStandardSubfolders[number - 1];
}

std::string profile_marker_json(const Profile& profile) { return serialize_profile(profile, json::Form::Pretty); }

Status write_profile_marker(const std::filesystem::path& data_dir, const Profile& profile) {
  auto game_dir = create_game_dir(data_dir, profile);
  if (!game_dir) return std::unexpected(game_dir.error());
  return write_atomic_when_changed(*game_dir / kProfileMarkerName, profile_marker_json(profile));
}

Result<std::vector<Profile>> read_profile_marker(const std::filesystem::path& data_dir) {
  const std::filesystem::path instances = data_dir / "instances";
  std::error_code error;
  if (!std::filesystem::is_directory(instances, error)) return std::vector<Profile>{};
  std::filesystem::directory_iterator entries(instances, error);
  if (error) return std::unexpected(file_error(error, instances));

  std::vector<Profile> profiles;
  // A listing that breaks off part way gives what it found until then, as an unreadable entry
  // is passed over.
  for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    if (error) break;
    if (auto profile = profile_of_entry(*entries)) profiles.push_back(std::move(*profile));
  }
  // std::string compares as unsigned bytes, so this is the byte order of the UTF-8 names.
  std::stable_sort(profiles.begin(), profiles.end(),
                   [](const Profile& a, const Profile& b) { return a.name < b.name; });
  return profiles;
}

std::optional<Profile> selected_profile(const State& state) {
  if (!state.selected_profile) return std::nullopt;
  const auto found = std::find_if(state.profiles.begin(), state.profiles.end(),
                                  [&](const Profile& profile) { return profile.id == *state.selected_profile; });
  if (found == state.profiles.end()) return std::nullopt;
  return *found;
}

Result<Profile> find_profile_by_id(const AppState& snapshot, const Uuid& id) {
  const auto found = std::find_if(snapshot.profiles.begin(), snapshot.profiles.end(),
                                  [&](const Profile& profile) { return profile.id == id; });
  if (found != snapshot.profiles.end()) return *found;
  if (snapshot.quick_profile && snapshot.quick_profile->id == id) return *snapshot.quick_profile;
  return fail("Profil bulunamadı.");
}

}  // namespace zenvar
