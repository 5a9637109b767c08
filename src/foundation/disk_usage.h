#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/uuid.h"

namespace zenvar {

// The size of one category of the data folder, or of one folder of a profile.
struct CategoryUsage {
  std::string key;
  std::uint64_t bytes = 0;

  friend bool operator==(const CategoryUsage&, const CategoryUsage&) = default;
};

struct ProfileUsage {
  Uuid id;
  std::string name;
  std::uint64_t bytes = 0;              // the whole game folder
  std::vector<CategoryUsage> folders;  // saves, mods, resourcepacks, … in that order
  // Settings backups, counted by the caller, who knows their names; none when their folder could
  // not be looked at (no proof that there are none).
  std::optional<std::uint32_t> backups = 0;

  friend bool operator==(const ProfileUsage&, const ProfileUsage&) = default;
};

// How much disk space the launcher's data takes: the whole, seven categories, and each profile
// largest first.
struct StorageUsage {
  std::uint64_t total = 0;
  std::vector<CategoryUsage> categories;
  std::vector<ProfileUsage> profiles;

  friend bool operator==(const StorageUsage&, const StorageUsage&) = default;
};

// A profile as the storage view measures it; the caller names its game folder.
struct ProfileLocation {
  Uuid id;
  std::string name;
  std::filesystem::path game_dir;
};

// Bytes below a path (the logical lengths of its files). Links (symbolic links, FIFOs,
// sockets, devices) count 0 and are not entered; whatever cannot be read counts 0.
std::uint64_t folder_size(const std::filesystem::path& path);

// Measures the data folder, its categories ("profiles", "assets", "libraries", "versions",
// "java", "backups", then "other" for the rest) and each profile's game folder with its nine
// standard folders; profiles are ordered by size, largest first, equal sizes in list order.
// Nothing is cached and nothing fails: what cannot be read counts 0.
StorageUsage measure_storage(const std::filesystem::path& data_dir, std::span<const ProfileLocation> profiles);

}  // namespace zenvar
