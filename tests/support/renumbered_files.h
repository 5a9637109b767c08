#pragma once

// What a remount of a FAT or exFAT drive does to the files on it, for tests: every file and folder
// gets a new number on its drive, its names and bytes staying as they were. The kernel's FAT and
// exFAT drivers keep their numbers in memory only, and FUSE exFAT hands them out in the order
// files are looked up, so a launcher started after a remount finds none of the numbers it saw.

#include <filesystem>

namespace zenvar::testing {

// Copies each entry of the folder beside itself (cp -a, which keeps modes, times and the hard
// links between the copied files), removes the original and gives the copy its name; the folder
// itself (a mount point, say) stays. Fails the running test when a copy cannot be made, or when a
// file kept its number.
void renumber_files(const std::filesystem::path& folder);

}  // namespace zenvar::testing
